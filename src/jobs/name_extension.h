#pragma once

#include <string>

namespace veq {

// The extension ffmpeg reads from a file name: after the last dot of the whole name, in lower
// case; empty when the last part of the path has no dot.
std::string NameExtension(const std::string& path);

}  // namespace veq
