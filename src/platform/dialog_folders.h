#pragma once

#include <string>

namespace veq {

// Where the file dialogs start. A portable copy, whose program folder the user may write,
// keeps every dialog in that folder. An installed program (a folder the user cannot write)
// starts where the user's own files are.

// The program folder of a portable copy; else the folder of the source (the last one opened
// in this run: where the open dialogs look next, and where a render's Save As starts), else
// the user's music folder (XDG's, when it exists), else the home folder. With a trailing "/".
std::string DialogStartFolder(const std::string& programFolder, const std::string& source);

// The folder exists and this user may write it.
bool FolderWritable(const std::string& folder);

}  // namespace veq
