#pragma once

#include <string>

namespace veq {

// The environment variable that points the program at another program folder (tests use a
// temporary one holding their own AppPresets.ini and tools).
inline constexpr const char* kProgramFolderVariable = "VELTRANO_PROGRAM_FOLDER";

// The folder the program runs from, for the window and the command line alike: where the
// FFmpeg tools are looked for first and where the preset file is kept when it can be. The
// value of VELTRANO_PROGRAM_FOLDER (made absolute) when it is set and not empty, else the
// folder of the running executable; without a trailing separator.
std::string ProgramFolder();

}  // namespace veq
