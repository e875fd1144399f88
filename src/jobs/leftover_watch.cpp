#include "jobs/leftover_watch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "jobs/forked_signals.h"

namespace veq {

namespace {

// The forked watcher. Only async-signal-safe calls: the program may have other threads, whose
// locks the fork copied in whatever state they were.
[[noreturn]] void Watch(const char* path, const char* folder, int readEnd) {
  // A group of its own: a terminal's Ctrl-C for the program must not end the watcher first.
  setpgid(0, 0);
  if (readEnd != STDIN_FILENO) dup2(readEnd, STDIN_FILENO);
  // Nothing else of the program is held: its windows, pipes and files close with it.
  close_range(STDIN_FILENO + 1, ~0U, 0);
  RestoreDefaultSignals();
  char word;
  ssize_t count;
  do {
    count = read(STDIN_FILENO, &word, 1);
  } while (count < 0 && errno == EINTR);
  if (count == 0) {
    unlink(path);
    rmdir(folder);
  }
  _exit(0);
}

}  // namespace

LeftoverWatch::LeftoverWatch(const std::string& path, const std::string& folder) {
  // A socket pair rather than a pipe: the word is sent without SIGPIPE should the watcher
  // have been ended by someone else.
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
  sigset_t allSignals;
  sigset_t saved;
  sigfillset(&allSignals);
  pthread_sigmask(SIG_SETMASK, &allSignals, &saved);
  const pid_t pid = fork();
  if (pid == 0) Watch(path.c_str(), folder.c_str(), fds[0]);
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  close(fds[0]);
  if (pid < 0) {
    close(fds[1]);
    return;
  }
  pid_ = pid;
  fd_ = fds[1];
}

LeftoverWatch::LeftoverWatch(LeftoverWatch&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), fd_(std::exchange(other.fd_, -1)) {}

LeftoverWatch& LeftoverWatch::operator=(LeftoverWatch&& other) noexcept {
  if (this != &other) {
    End();
    pid_ = std::exchange(other.pid_, -1);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

LeftoverWatch::~LeftoverWatch() {
  End();
}

void LeftoverWatch::End() noexcept {
  if (pid_ <= 0) return;
  const char word = 'k';
  ssize_t written;
  do {
    written = send(fd_, &word, 1, MSG_NOSIGNAL);
  } while (written < 0 && errno == EINTR);
  close(fd_);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  fd_ = -1;
}

}  // namespace veq
