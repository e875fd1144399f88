#pragma once

#include <string>

namespace veq {

// The form of a file's path the tool lines use: the absolute path when the file
// exists, empty text when it does not. Being absolute, it never starts with "-".
std::string GetShortPath(const std::string& path);

// Whether the path names something that is not a regular file (through links too): a folder,
// a pipe or a device, which a tool would read as no sound or wait on for ever. False for a
// name that does not exist.
bool IsOtherThanRegularFile(const std::string& path);

// Whether the path names a regular file that holds nothing (through links too): no tool could
// find sound in it.
bool IsEmptyFile(const std::string& path);

// Whether two paths name the same file (through links or other spellings too).
bool IsSameFile(const std::string& a, const std::string& b);

}  // namespace veq
