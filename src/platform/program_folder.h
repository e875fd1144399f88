#pragma once

#include <string>

namespace veq {

// The folder the program runs from: where its preset file and the FFmpeg tools are
// looked for. The folder of the executable, without a trailing separator, unless a folder
// was set with SetProgramFolder.
std::string ProgramFolder();

// Points ProgramFolder at another folder (tests use a temporary one); an empty text goes
// back to the executable's folder.
void SetProgramFolder(const std::string& folder);

}  // namespace veq
