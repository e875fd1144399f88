#pragma once

#include <string>

namespace veq {

// Where the file dialogs start. A portable copy (whose program folder the user may write, as
// the preset file's place decides it) keeps every dialog in that folder. An installed program
// starts where the user's own files are.

// The program folder of a portable copy; else the folder of the source (the last one opened
// in this run: where the open dialogs look next, and where a render's Save As starts), else
// the user's music folder (XDG's, when it exists), else the home folder. With a trailing "/".
std::string DialogStartFolder(bool portable, const std::string& programFolder,
                              const std::string& source);

}  // namespace veq
