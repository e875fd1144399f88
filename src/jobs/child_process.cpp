#include "jobs/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

extern char** environ;

namespace veq {
namespace {

// Children started and not yet reaped, for StopAllRunningCommands. Each child is owned by its
// run or by its background reaper, so weak references are enough here.
struct ChildRegistry {
  std::mutex mutex;
  std::vector<std::weak_ptr<ChildProcess>> children;
};

ChildRegistry& Registry() {
  // Never destroyed: detached reapers may still reach it while the process exits.
  static ChildRegistry* registry = new ChildRegistry;
  return *registry;
}

void Register(const std::shared_ptr<ChildProcess>& child) {
  ChildRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  registry.children.push_back(child);
}

void Unregister(const ChildProcess* child) {
  ChildRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  std::erase_if(registry.children, [child](const std::weak_ptr<ChildProcess>& entry) {
    const auto alive = entry.lock();
    return !alive || alive.get() == child;
  });
}

int SpawnChild(pid_t& pid, const std::vector<std::string>& items, int outputFd) {
  std::vector<char*> argv;
  for (const std::string& item : items) argv.push_back(const_cast<char*>(item.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  int error = posix_spawn_file_actions_init(&actions);
  if (error != 0) return error;
  posix_spawnattr_t attributes;
  error = posix_spawnattr_init(&attributes);
  if (error != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return error;
  }

  sigset_t noSignals;
  sigset_t allSignals;
  sigemptyset(&noSignals);
  sigfillset(&allSignals);
  // The child must not inherit a blocked or ignored SIGTERM (it would survive Stop) nor an
  // ignored SIGPIPE from the window toolkit.
  for (const int step :
       {posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0),
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO),
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDERR_FILENO),
        posix_spawnattr_setsigmask(&attributes, &noSignals),
        posix_spawnattr_setsigdefault(&attributes, &allSignals),
        posix_spawnattr_setpgroup(&attributes, 0),
        posix_spawnattr_setflags(
            &attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP)}) {
    if (error == 0) error = step;
  }
  if (error == 0) {
    // The tool lines give a full path; only a bare program name is looked up in PATH.
    const bool bareName = items[0].find('/') == std::string::npos;
    error = (bareName ? posix_spawnp : posix_spawn)(&pid, argv[0], &actions, &attributes,
                                                    argv.data(), environ);
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error;
}

}  // namespace

std::shared_ptr<ChildProcess> ChildProcess::Start(const std::vector<std::string>& items,
                                                  int outputFd) {
  if (items.empty()) return nullptr;
  pid_t pid = 0;
  // glibc and musl both wait for the exec and report its failure here, so a missing program
  // is known before any output is read.
  if (SpawnChild(pid, items, outputFd) != 0) return nullptr;
  auto child = std::make_shared<ChildProcess>(pid);
  Register(child);
  return child;
}

bool ChildProcess::TryReap() {
  {
    std::lock_guard lock(mMutex);
    if (mReaped) return true;
    int status = 0;
    pid_t result;
    do {
      result = waitpid(mPid, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == 0) return false;
    mReaped = true;  // also when someone else has reaped it (ECHILD)
    if (result == mPid) {
      if (WIFEXITED(status)) mExitStatus = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) mExitStatus = 128 + WTERMSIG(status);
    }
  }
  Unregister(this);
  return true;
}

bool ChildProcess::AwaitExit(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::chrono::microseconds pause{50};
  while (!TryReap()) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::microseconds{10000});
  }
  return true;
}

void ChildProcess::Signal(int signalNumber) {
  std::lock_guard lock(mMutex);
  if (mReaped) return;
  // A child that left its process group is still reached itself.
  if (kill(-mPid, signalNumber) != 0) kill(mPid, signalNumber);
}

void ChildProcess::Stop() noexcept {
  Signal(SIGTERM);
  try {
    std::thread([self = shared_from_this()] {
      if (!self->AwaitExit(kStopGrace)) self->Signal(SIGKILL);
    }).detach();
  } catch (const std::system_error&) {
  }
}

void ChildProcess::ReapInBackground() noexcept {
  try {
    std::thread([self = shared_from_this()] {
      // Wait without reaping, so the pid stays ours until TryReap takes it under the lock.
      siginfo_t info;
      while (waitid(P_PID, self->mPid, &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
      }
      self->TryReap();
    }).detach();
  } catch (const std::system_error&) {
  }
}

std::optional<int> ChildProcess::ExitStatus() const {
  std::lock_guard lock(mMutex);
  return mExitStatus;
}

void StopAllRunningCommands() {
  std::vector<std::shared_ptr<ChildProcess>> children;
  {
    ChildRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    for (const auto& entry : registry.children) {
      if (auto child = entry.lock()) children.push_back(std::move(child));
    }
  }
  for (const auto& child : children) child->Signal(SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + ChildProcess::kStopGrace;
  for (const auto& child : children) {
    const auto left = std::max(deadline - std::chrono::steady_clock::now(),
                               std::chrono::steady_clock::duration::zero());
    if (!child->AwaitExit(std::chrono::ceil<std::chrono::milliseconds>(left))) {
      child->Signal(SIGKILL);
    }
  }
}

}  // namespace veq
