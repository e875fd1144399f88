#pragma once

#include <string>

namespace veq {

// A curve file is small text; anything larger is no curve.
inline constexpr long kLargestTargetFile = 1 << 20;

// The whole text of the file at `path`, or why it cannot be had ("No such file or directory",
// "is a folder", "not a regular file", "larger than 1 MiB"). A FIFO or a device in its place is
// never opened for reading, so nothing can make the command wait.
struct TargetFileText {
  std::string text;
  std::string error;
};

TargetFileText ReadTargetFile(const std::string& path);

}  // namespace veq
