#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "jobs/child_process.h"
#include "jobs/growing_text.h"

namespace veq {

// Runs one console command as a child process and streams what it writes.
//
// The child's standard output and standard error share one pipe, so their texts arrive in the
// order written; its standard input is empty. The pipe is read in reads of at most 256 bytes,
// each raising ReceiveOutputs once, the last time with empty text when the output has ended,
// while the whole text is collected in mOutputs. ExecuteCommand reads a run to its end on the
// calling thread (the command line); StartCommand starts one that an event loop reads, one
// ReadOutputs each time OutputDescriptor() has something to read (the window, through
// platform/output_watch). A handler may start another run (of any runner).
//
// The runner is used from one thread. Whoever reads a run keeps the runner alive until the run
// has ended.
class DOSOutputs {
 public:
  using ReceiveOutputsHandler = std::function<void(const std::string& CommandOutputs)>;

  DOSOutputs();
  // A started run still going on ends here: its pipe closes, and its child is reaped or left
  // to the background.
  ~DOSOutputs();
  DOSOutputs(const DOSOutputs&) = delete;
  DOSOutputs& operator=(const DOSOutputs&) = delete;

  // Sets the command of the next runs as its text, for display, and, separately, the exact
  // argument list the child is started with (items[0] is the program), so no item is ever
  // re-split. The child inherits the descriptors in `inherited` (files the items name as
  // /proc/self/fd/N), and no other of the program's.
  void CommandLine(const std::string& text, std::vector<std::string> items,
                   std::vector<int> inherited = {});
  std::string CommandLine() const { return mCommand; }
  // The whole output of the last run whose child started.
  std::string Outputs() const { return mOutputs.Text(); }

  // Runs the command and returns its whole output once the output has ended. Returns empty
  // text, raises no event and leaves Outputs() alone when the command is empty or the child
  // cannot start. The child is not waited for beyond a short moment after its output ends
  // (ExitWait); one that keeps running is reaped in the background.
  std::string ExecuteCommand();

  // Starts the same run for a reader that waits for its output elsewhere. False, raising no
  // event, when the command is empty, the child cannot start or a run started so is going on.
  bool StartCommand();
  // The pipe to wait on until it can be read; -1 when no started run is going on.
  int OutputDescriptor() const;
  // Reads the started run once (waiting until something or the end comes) and raises
  // ReceiveOutputs with what it read. False once the output has ended: the empty chunk has
  // been raised and the run is over (ExitStatus tells how it ended).
  bool ReadOutputs();

  // How long a run waits for its child to exit once its output has ended: 100 ms unless set.
  // A render, whose success the exit status tells, waits longer for a tool that a loaded
  // machine slows down on its way out.
  void ExitWait(std::chrono::milliseconds limit) { mExitWait = limit; }

  // Exit code of the last run's child, 128 + the signal number if a signal ended it; nullopt
  // when the last call started no child or the child had not exited when the run ended.
  std::optional<int> ExitStatus() const { return mExitStatus; }
  // Why the last run's child could not be started (an errno: ENOENT for a missing program,
  // EMFILE when no descriptor was left); 0 when it started.
  int StartError() const { return mStartError; }

  // Asks the children of the runs in progress to end: SIGTERM to each child's process group,
  // SIGKILL after `grace`. The run then sees the end of the output and returns.
  // Also callable from a ReceiveOutputs handler or another thread.
  void Stop(std::chrono::milliseconds grace = ChildProcess::kStopGrace);
  // Waits up to `limit` until the children of the runs in progress have exited; true when
  // none is left running. Their runs still return only when their output has ended.
  bool AwaitStopped(std::chrono::milliseconds limit);

  // ReceiveOutputs subscribers, called in the order they subscribed. A handler may change the
  // subscriptions while it runs; one unsubscribed meanwhile gets no further chunk.
  void SubscribeReceiveOutputs(std::shared_ptr<const ReceiveOutputsHandler> handler);
  void UnsubscribeReceiveOutputs(const std::shared_ptr<const ReceiveOutputsHandler>& handler);

 private:
  using Subscribers = std::vector<std::shared_ptr<const ReceiveOutputsHandler>>;
  class ActiveRun;

  std::unique_ptr<ActiveRun> StartRun();
  // One read of the run; false when it gave the end of the output.
  bool ReadChunk(ActiveRun& run);
  void RaiseReceiveOutputs(const std::string& chunk) const;
  bool IsSubscribed(const std::shared_ptr<const ReceiveOutputsHandler>& handler) const;

  std::string mCommand;
  GrowingText mOutputs;
  std::vector<std::string> mItems;
  std::vector<int> mInherited;
  std::optional<int> mExitStatus;
  int mStartError = 0;
  std::chrono::milliseconds mExitWait{100};
  // Replaced, never changed in place, so a run can keep the list it is calling.
  std::shared_ptr<const Subscribers> mSubscribers;
  std::mutex mRunningMutex;
  std::vector<std::shared_ptr<ChildProcess>> mRunning;
  std::unique_ptr<ActiveRun> mStarted;  // the run StartCommand started
};

}  // namespace veq
