#include "cli/result_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace veq {

ResultOutput::ResultOutput(int fd) : fd_(fd) {}

bool ResultOutput::Write(std::string_view text) {
  while (error_.empty() && !text.empty()) {
    const ssize_t written = write(fd_, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      error_ = written < 0 ? std::strerror(errno) : "nothing was written";
      break;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return error_.empty();
}

bool IsOpenDescriptor(int fd) {
  return fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

}  // namespace veq
