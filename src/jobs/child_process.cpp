#include "jobs/child_process.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "jobs/forked_signals.h"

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

// The program file the items name: a name with '/' as it is, a bare name looked up in PATH
// (the system's default folders when PATH is not set). Empty when nothing executable is found.
std::string ProgramFile(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "/bin:/usr/bin";
  while (true) {
    const size_t colon = folders.find(':');
    std::string folder(folders.substr(0, colon));
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
    struct stat info {};
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (colon == std::string_view::npos) return {};
    folders.remove_prefix(colon + 1);
  }
}

// Moves fd above the standard descriptors, so the child's dup2 onto 0, 1 and 2 cannot close it.
int AboveStandardFds(int fd) {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(fd);
  return moved;
}

// What a child is given to start with. It shares the program's memory until its exec and
// writes nothing of it but `execError`, its own stack and the errno of the thread that started
// it (which waits meanwhile, and reads errno only when no child could be made).
struct ChildStart {
  const char* file;
  char* const* argv;
  char* const* envp;
  int inputFd;  // /dev/null
  int outputFd;
  pid_t parent;
  const int* inherited;
  std::size_t inheritedCount;
  int execError;  // why the exec failed; 0 while it has not
};

// Room for the child's calls up to its exec: a few system calls' wrappers, no allocation.
constexpr std::size_t kChildStackSize = 64 * 1024;

// The child, up to its exec. It runs in the program's memory while the thread that started it
// waits (the other threads go on), so it makes only system calls that change nothing but the
// child itself: no allocation, no lock, no cancellation point, nothing a handler could run in
// (every signal is blocked until the handlers are reset). Not instrumented by the address
// sanitizer, whose bookkeeping belongs to the waiting thread.
[[gnu::no_sanitize_address]] int RunChild(void* argument) {
  ChildStart& start = *static_cast<ChildStart*>(argument);
  // The child ends with the thread that started it, also when the program is killed or
  // crashes; a parent that died before this line is caught by the check after it.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != start.parent) _exit(127);
  // A process group of its own, so that a stop reaches whatever the tool starts in turn.
  setpgid(0, 0);
  dup2(start.inputFd, STDIN_FILENO);
  dup2(start.outputFd, STDOUT_FILENO);
  dup2(start.outputFd, STDERR_FILENO);
  // Only this child's copies lose close-on-exec: no other child gets them.
  for (std::size_t i = 0; i < start.inheritedCount; ++i) fcntl(start.inherited[i], F_SETFD, 0);
  // The signals blocked over the start are let through last, just before the exec.
  RestoreDefaultSignals();
  execve(start.file, start.argv, start.envp);
  start.execError = errno;
  _exit(127);
}

// Starts the child; 0, or the errno of the failed start (ENOENT for a program not found).
// The child shares the program's memory and the starting thread waits until the child has
// called exec or ended, as with vfork: nothing of the program is copied, which with the
// window toolkit's and FFmpeg's libraries mapped would cost a millisecond and hold up every
// other thread's page faults meanwhile. The exec's failure is known when the wait ends.
int SpawnChild(pid_t& pid, const std::vector<std::string>& items, int outputFd,
               const std::vector<int>& inherited) {
  const std::string file = ProgramFile(items[0]);
  if (file.empty()) return ENOENT;
  std::vector<char*> argv;
  for (const std::string& item : items) argv.push_back(const_cast<char*>(item.c_str()));
  argv.push_back(nullptr);
  const int input = AboveStandardFds(open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (input < 0) return errno;

  ChildStart start{file.c_str(), argv.data(),      environ,          input, outputFd,
                   getpid(),     inherited.data(), inherited.size(), 0};
  // The child's stack lies in this frame, which stays put while the child runs.
  alignas(64) std::array<char, kChildStackSize> stack;
  // No handler of the program may run in the child before its exec has reset them.
  sigset_t allSignals;
  sigset_t saved;
  sigfillset(&allSignals);
  pthread_sigmask(SIG_SETMASK, &allSignals, &saved);
  pid = clone(RunChild, stack.data() + stack.size(), CLONE_VM | CLONE_VFORK | SIGCHLD, &start);
  const int cloneError = pid < 0 ? errno : 0;
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  close(input);
  if (cloneError != 0) return cloneError;
  if (start.execError != 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  return start.execError;
}

}  // namespace

std::shared_ptr<ChildProcess> ChildProcess::Start(const std::vector<std::string>& items,
                                                  int outputFd, const std::vector<int>& inherited,
                                                  int* error) {
  if (items.empty()) return nullptr;
  pid_t pid = 0;
  // The start waits for the exec and reports its failure here, so a missing program is known
  // before any output is read.
  if (const int failure = SpawnChild(pid, items, outputFd, inherited); failure != 0) {
    if (error != nullptr) *error = failure;
    return nullptr;
  }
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

void ChildProcess::Stop(std::chrono::milliseconds grace) noexcept {
  Signal(SIGTERM);
  try {
    std::thread([self = shared_from_this(), grace] {
      if (!self->AwaitExit(grace)) self->Signal(SIGKILL);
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
