#include "jobs/dos_outputs.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>

#include "jobs/unique_fd.h"

namespace veq {
namespace {

constexpr std::size_t kReadSize = 256;

// Moves fd above the standard descriptors, so setting up the child's 0, 1 and 2 cannot
// overwrite it (the parent may run with a standard descriptor closed).
bool AboveStandardFds(UniqueFd& fd) {
  if (fd.Get() > STDERR_FILENO) return true;
  fd.Reset(fcntl(fd.Get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
  return fd.Get() >= 0;
}

// Both ends close on exec: the child gets the write end only as its 1 and 2, and no other
// child inherits either end, so the output ends when this child and its descendants close it.
bool MakeOutputPipe(UniqueFd& readEnd, UniqueFd& writeEnd) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  readEnd.Reset(fds[0]);
  writeEnd.Reset(fds[1]);
  return AboveStandardFds(readEnd) && AboveStandardFds(writeEnd);
}

}  // namespace

// One run's child and pipe: registered for Stop while the run goes on; at the end the pipe is
// closed and the child reaped, or left to a background reaper if it is still running.
class DOSOutputs::ActiveRun {
 public:
  ActiveRun(DOSOutputs& runner, std::shared_ptr<ChildProcess> child, UniqueFd readEnd)
      : mRunner(runner), mChild(std::move(child)), mReadEnd(std::move(readEnd)) {
    std::lock_guard lock(mRunner.mRunningMutex);
    mRunner.mRunning.push_back(mChild);
  }
  ActiveRun(const ActiveRun&) = delete;
  ActiveRun& operator=(const ActiveRun&) = delete;

  ~ActiveRun() {
    mReadEnd.Reset();
    {
      std::lock_guard lock(mRunner.mRunningMutex);
      std::erase(mRunner.mRunning, mChild);
    }
    // A child has normally exited by the time its output ends.
    if (mChild->AwaitExit(mRunner.mExitWait)) {
      mRunner.mExitStatus = mChild->ExitStatus();
    } else {
      mChild->ReapInBackground();
    }
  }

  int ReadEnd() const { return mReadEnd.Get(); }
  // One chunk text for the whole run, read into directly: its storage is allocated once, and
  // after a full read, the usual case, making room for the next one costs nothing.
  std::string& Chunk() { return mChunk; }

 private:
  DOSOutputs& mRunner;
  const std::shared_ptr<ChildProcess> mChild;
  UniqueFd mReadEnd;
  std::string mChunk;
};

DOSOutputs::DOSOutputs() = default;

DOSOutputs::~DOSOutputs() {
  mStarted.reset();
}

void DOSOutputs::CommandLine(const std::string& text, std::vector<std::string> items,
                             std::vector<int> inherited) {
  mCommand = text;
  mItems = std::move(items);
  mInherited = std::move(inherited);
}

std::unique_ptr<DOSOutputs::ActiveRun> DOSOutputs::StartRun() {
  mExitStatus.reset();
  mStartError = 0;
  if (mCommand.empty()) return nullptr;

  UniqueFd readEnd;
  UniqueFd writeEnd;
  if (!MakeOutputPipe(readEnd, writeEnd)) {
    mStartError = errno;
    return nullptr;
  }
  auto child = ChildProcess::Start(mItems, writeEnd.Get(), mInherited, &mStartError);
  if (!child) return nullptr;
  writeEnd.Reset();  // from now on only the child holds the write end

  auto run = std::make_unique<ActiveRun>(*this, std::move(child), std::move(readEnd));
  mOutputs.Clear();
  return run;
}

bool DOSOutputs::ReadChunk(ActiveRun& run) {
  std::string& chunk = run.Chunk();
  chunk.resize(kReadSize);
  ssize_t count;
  do {
    count = read(run.ReadEnd(), chunk.data(), kReadSize);
  } while (count < 0 && errno == EINTR);
  // One character per byte; the end of the output (or a failed read) gives the empty chunk.
  chunk.resize(static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
  mOutputs.Append(chunk);
  RaiseReceiveOutputs(chunk);
  return count > 0;
}

std::string DOSOutputs::ExecuteCommand() {
  const std::unique_ptr<ActiveRun> run = StartRun();
  if (!run) return {};
  while (ReadChunk(*run)) {
  }
  return mOutputs.Text();
}

bool DOSOutputs::StartCommand() {
  if (mStarted) return false;
  mStarted = StartRun();
  return mStarted != nullptr;
}

int DOSOutputs::OutputDescriptor() const {
  return mStarted ? mStarted->ReadEnd() : -1;
}

bool DOSOutputs::ReadOutputs() {
  if (!mStarted) return false;
  if (ReadChunk(*mStarted)) return true;
  mStarted.reset();  // the child is reaped, or left to the background
  return false;
}

void DOSOutputs::Stop(std::chrono::milliseconds grace) {
  std::vector<std::shared_ptr<ChildProcess>> running;
  {
    std::lock_guard lock(mRunningMutex);
    running = mRunning;
  }
  for (const auto& child : running) child->Stop(grace);
}

bool DOSOutputs::AwaitStopped(std::chrono::milliseconds limit) {
  std::vector<std::shared_ptr<ChildProcess>> running;
  {
    std::lock_guard lock(mRunningMutex);
    running = mRunning;
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (const auto& child : running) {
    const auto left = std::max(deadline - std::chrono::steady_clock::now(),
                               std::chrono::steady_clock::duration::zero());
    if (!child->AwaitExit(std::chrono::ceil<std::chrono::milliseconds>(left))) return false;
  }
  return true;
}

void DOSOutputs::SubscribeReceiveOutputs(std::shared_ptr<const ReceiveOutputsHandler> handler) {
  if (!handler || IsSubscribed(handler)) return;
  auto next =
      mSubscribers ? std::make_shared<Subscribers>(*mSubscribers) : std::make_shared<Subscribers>();
  next->push_back(std::move(handler));
  mSubscribers = std::move(next);
}

void DOSOutputs::UnsubscribeReceiveOutputs(
    const std::shared_ptr<const ReceiveOutputsHandler>& handler) {
  if (!IsSubscribed(handler)) return;
  auto next = std::make_shared<Subscribers>(*mSubscribers);
  std::erase(*next, handler);
  mSubscribers = std::move(next);
}

bool DOSOutputs::IsSubscribed(const std::shared_ptr<const ReceiveOutputsHandler>& handler) const {
  return mSubscribers &&
         std::find(mSubscribers->begin(), mSubscribers->end(), handler) != mSubscribers->end();
}

void DOSOutputs::RaiseReceiveOutputs(const std::string& chunk) const {
  // The copy keeps every handler alive while it runs, even if it unsubscribes itself.
  const std::shared_ptr<const Subscribers> subscribers = mSubscribers;
  if (!subscribers) return;
  for (const auto& handler : *subscribers) {
    // The list is replaced on every change, so while it is still the current one each of its
    // handlers is subscribed; only after a change does a handler need looking up.
    if (mSubscribers == subscribers || IsSubscribed(handler)) (*handler)(chunk);
  }
}

}  // namespace veq
