#include "jobs/source_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "jobs/input_format.h"

namespace veq {

namespace {

// The descriptor moved above the standard ones, where the child's own 0, 1 and 2 cannot
// take its place.
UniqueFd AboveStandardFds(int fd) {
  UniqueFd owned(fd);
  if (fd < 0 || fd > STDERR_FILENO) return owned;
  return UniqueFd(fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
}

}  // namespace

std::optional<SourceFile> SourceFile::Open(const std::string& path, Refusal& refusal) {
  refusal = {};
  // A path-only descriptor opens nothing: no pipe waits for a writer, no device wakes up.
  UniqueFd located(open(path.c_str(), O_PATH | O_CLOEXEC));
  struct stat info {};
  if (located.Get() < 0 || fstat(located.Get(), &info) != 0) {
    refusal.problem = errno == ENOENT || errno == ENOTDIR ? Problem::kGone : Problem::kUnreadable;
    refusal.reason = std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    refusal.problem = S_ISDIR(info.st_mode) ? Problem::kFolder : Problem::kNotAFile;
    refusal.reason = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file";
    return std::nullopt;
  }
  // The checked file itself is opened for reading, whatever its name holds by now.
  const std::string locatedPath = "/proc/self/fd/" + std::to_string(located.Get());
  UniqueFd readable = AboveStandardFds(open(locatedPath.c_str(), O_RDONLY | O_CLOEXEC));
  if (readable.Get() < 0) {
    refusal.problem = Problem::kUnreadable;
    refusal.reason = std::strerror(errno);
    return std::nullopt;
  }
  std::string inputFormat = InputFormatForName(path, readable.Get());
  return SourceFile(std::move(readable), std::move(inputFormat));
}

SourceFile::SourceFile(UniqueFd fd, std::string inputFormat)
    : fd_(std::move(fd)),
      toolPath_("/proc/self/fd/" + std::to_string(fd_.Get())),
      inputFormat_(std::move(inputFormat)) {}

}  // namespace veq
