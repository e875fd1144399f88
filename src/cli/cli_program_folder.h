#pragma once

#include <string>

namespace veq {

// The environment variable that points the command line at another program folder (tests use
// a temporary one holding their own AppPresets.ini).
inline constexpr const char* kProgramFolderVariable = "VELTRANO_PROGRAM_FOLDER";

// The folder the command line finds AppPresets.ini and the FFmpeg tools in: the value of
// VELTRANO_PROGRAM_FOLDER when it is set and not empty, else the folder of the running
// executable; without a trailing separator.
std::string CliProgramFolder();

}  // namespace veq
