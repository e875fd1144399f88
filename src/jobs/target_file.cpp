#include "jobs/target_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace veq {

TargetFileText ReadTargetFile(const std::string& path) {
  // Not blocking: a FIFO opened for reading would wait for a writer.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {{}, std::strerror(errno)};
  TargetFileText result;
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    result.error = std::strerror(errno);
  } else if (S_ISDIR(status.st_mode)) {
    result.error = "is a folder";
  } else if (!S_ISREG(status.st_mode)) {
    result.error = "not a regular file";
  } else if (status.st_size > kLargestTargetFile) {
    result.error = "larger than 1 MiB, too large for a curve";
  } else {
    char buffer[8192];
    while (result.text.size() <= static_cast<std::size_t>(kLargestTargetFile)) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) result.error = std::strerror(errno);
      if (n <= 0) break;
      result.text.append(buffer, static_cast<std::size_t>(n));
    }
    if (result.error.empty() && result.text.size() > static_cast<std::size_t>(kLargestTargetFile)) {
      result.error = "larger than 1 MiB, too large for a curve";
    }
  }
  close(fd);
  if (!result.error.empty()) result.text.clear();
  return result;
}

}  // namespace veq
