#pragma once

#include <optional>
#include <string>

#include "jobs/unique_fd.h"

namespace veq {

// A source as the tools read it: opened by the program and checked to be a regular file, then
// handed to them as /proc/self/fd/N of the descriptor they inherit. Whatever happens to the
// name afterwards (it is removed, or replaced by a pipe, a folder or another file), they read
// the file that was checked, and a pipe can never hold them up.
class SourceFile {
 public:
  enum class Problem {
    kGone,        // nothing has that name (any more)
    kFolder,      // it names a folder
    kNotAFile,    // a pipe, a device, a socket
    kUnreadable,  // the file may not be read (reason: the system's words)
  };
  struct Refusal {
    Problem problem = Problem::kGone;
    std::string reason;  // "No such file or directory", "Permission denied", ...
  };

  // Nothing, and why in `refusal`, when `path` names no regular file this process may read.
  // Opening never waits and never reaches a device: the name is looked at first.
  static std::optional<SourceFile> Open(const std::string& path, Refusal& refusal);

  // The source for a tool's items: "/proc/self/fd/N".
  const std::string& ToolPath() const { return toolPath_; }
  // The descriptor the tool inherits (above the standard ones).
  int Descriptor() const { return fd_.Get(); }
  // The demuxer the tools are told with "-f" for a source whose format only its name tells
  // (InputFormatForName); empty when they find the format in the source itself.
  const std::string& InputFormat() const { return inputFormat_; }

 private:
  SourceFile(UniqueFd fd, std::string inputFormat);

  UniqueFd fd_;
  std::string toolPath_;
  std::string inputFormat_;
};

}  // namespace veq
