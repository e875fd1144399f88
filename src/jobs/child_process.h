#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace veq {

// One child started by a runner, from its start until it has been reaped.
//
// Every reap and every signal goes through the object's lock, and a signal is sent only while the
// child is unreaped: until then its pid (and the process group named after it) cannot be taken by
// another process, so a late Stop never hits a stranger.
class ChildProcess : public std::enable_shared_from_this<ChildProcess> {
 public:
  // Starts items[0] with items as its argument list, never through a shell: standard output and
  // standard error on outputFd, standard input from /dev/null, default signal handling, in a
  // process group of its own so that a stop reaches whatever it starts in turn. A program item
  // without '/' is looked up in PATH. The descriptors in `inherited` (above the standard ones)
  // stay open in the child under their numbers, for items that name them as /proc/self/fd/N;
  // every other descriptor the program opened with close-on-exec stays out of it. Returns
  // nullptr when the child cannot start (no items, program missing or not executable), with
  // the reason in `error` when one is given.
  //
  // The child is killed (SIGKILL) when the thread that started it ends, so a killed or crashed
  // program leaves no tool running: start children from a thread that outlives them (the
  // window thread, or the main thread of the command line).
  static std::shared_ptr<ChildProcess> Start(const std::vector<std::string>& items, int outputFd,
                                             const std::vector<int>& inherited = {},
                                             int* error = nullptr);

  explicit ChildProcess(pid_t pid) : mPid(pid) {}
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Reaps the child if it has exited, without blocking. True once it is reaped.
  bool TryReap();
  // Polls TryReap until it succeeds or the time is up.
  bool AwaitExit(std::chrono::milliseconds limit);
  // Sends the signal to the child's process group while the child is unreaped.
  void Signal(int signalNumber);
  // SIGTERM now; a detached thread sends SIGKILL if the child has not exited after `grace`
  // (if no thread can be started, SIGTERM is all the child gets).
  void Stop(std::chrono::milliseconds grace = kStopGrace) noexcept;
  // Leaves the reaping of a child that outlives its run to a detached thread. If no thread can
  // be started the child stays registered and StopAllRunningCommands still reaps it.
  void ReapInBackground() noexcept;

  // The exit code, or 128 + the signal number for a child killed by a signal; nullopt until the
  // child is reaped, and also when someone else reaped it (for example with SIGCHLD ignored).
  std::optional<int> ExitStatus() const;

  static constexpr std::chrono::milliseconds kStopGrace{2000};

 private:
  const pid_t mPid;
  mutable std::mutex mMutex;
  bool mReaped = false;
  std::optional<int> mExitStatus;
};

// Stops every child any runner has started and not reaped yet, whether its run is still going or
// it outlived its run: SIGTERM to all, SIGKILL to those still running after
// ChildProcess::kStopGrace. Returns once each has exited or been sent SIGKILL. Safe from any
// thread, also from inside a ReceiveOutputs handler.
void StopAllRunningCommands();

}  // namespace veq
