#pragma once

#include <sys/types.h>

#include <string>

namespace veq {

// Removes a file of the program's own, and the folder of its own that holds it, if the program
// ends before it is done with them (killed, crashed): a small process forked for the purpose
// waits on a socket whose other end only this process holds, and removes them when that end
// closes without a word. Destroying the watch is the word: the watcher then ends and leaves
// them alone.
class LeftoverWatch {
 public:
  LeftoverWatch() = default;
  // Starts watching the file `path` in the folder `folder` (removed after it, when empty).
  // When no process can be started the watch stays inactive and they are only removed by
  // their owner, as without a watch.
  LeftoverWatch(const std::string& path, const std::string& folder);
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
