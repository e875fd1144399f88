#pragma once

#include <sys/stat.h>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "jobs/probe_reader.h"
#include "jobs/source_file.h"

namespace veq {

// Probes the sources of a batch ahead of their turns, one after the other on a thread of its
// own, so that a render whose turn comes finds its source's facts ready instead of making its
// slot wait for the probe. Only FFmpeg's libraries in this process probe ahead; where they
// cannot be loaded nothing is found ahead and each render runs ffprobe in its turn.
//
// The facts are only handed over for the very file the render opened in its turn: the same
// file (device and inode), of the same size and with the same modification and change times as
// the one probed. A source replaced, changed or removed meanwhile is probed again in its turn
// (or found gone then), as without probing ahead.
class ProbeAhead {
 public:
  // `sources[i]`: the path of task i's source, empty for a task that probes nothing. The first
  // `renders` tasks are left to the renders that start at once; after them the thread stays at
  // most `renders` tasks ahead of the furthest one taken.
  ProbeAhead(std::vector<std::string> sources, std::size_t renders);
  ~ProbeAhead();
  ProbeAhead(const ProbeAhead&) = delete;
  ProbeAhead& operator=(const ProbeAhead&) = delete;

  // The facts found ahead for task i if they are of `opened`; nothing when the task was not
  // probed ahead or its file is not the one probed. While the thread probes it, waits for it.
  // Each task's facts are handed over once.
  std::optional<ProbeFacts> Take(std::size_t index, const SourceFile& opened);

 private:
  enum class State { kWaiting, kProbing, kReady, kTaken };
  struct Task {
    State state = State::kWaiting;
    std::optional<ProbeFacts> facts;
    struct stat file {};
  };

  void ProbeAll();

  const std::vector<std::string> sources_;
  const std::size_t renders_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Task> tasks_;
  std::size_t takenUpTo_ = 0;  // one past the furthest task taken
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace veq
