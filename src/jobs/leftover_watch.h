#pragma once

#include <sys/types.h>

#include <string>

namespace veq {

// Removes a file of the program's own if the program ends before it is done with it (killed,
// crashed): a small process forked for the purpose waits on a socket whose other end only this
// process holds, and removes the file when that end closes without a word. Destroying the watch, or
// moving the file away, is the word: the watcher then ends and leaves the file alone.
class LeftoverWatch {
 public:
  LeftoverWatch() = default;
  // Starts watching `path`. When no process can be started the watch stays inactive and the
  // file is only removed by its owner, as without a watch.
  explicit LeftoverWatch(const std::string& path);
  LeftoverWatch(LeftoverWatch&& other) noexcept;
  LeftoverWatch& operator=(LeftoverWatch&& other) noexcept;
  LeftoverWatch(const LeftoverWatch&) = delete;
  LeftoverWatch& operator=(const LeftoverWatch&) = delete;
  ~LeftoverWatch();

  bool Active() const { return pid_ > 0; }

 private:
  void End() noexcept;

  pid_t pid_ = -1;
  int fd_ = -1;  // this process's end; closed without a word only when the process ends
};

}  // namespace veq
