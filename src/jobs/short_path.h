#pragma once

#include <string>

namespace veq {

// The form of a file's path the tool lines use: the absolute path when the file
// exists, empty text when it does not. Being absolute, it never starts with "-".
std::string GetShortPath(const std::string& path);

// Whether two paths name the same file (through links or other spellings too).
bool IsSameFile(const std::string& a, const std::string& b);

}  // namespace veq
