#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace veq {

// What a batch runs: `run(i)` does task i on one of the batch's threads; `ended(i)` is called
// on the calling thread, in the order of the tasks, for each task that ran.
struct BatchTasks {
  std::size_t count = 0;
  // A task starts only once the task named here has ended (nothing: it may start at once).
  std::vector<std::optional<std::size_t>> after;
  // Once this says true no further task starts; the running ones end on their own.
  std::function<bool()> stopped;
  std::function<void(std::size_t)> run;
  std::function<void(std::size_t)> ended;
};

// Runs the tasks on up to `threads` threads, starting the lowest-numbered task that may start
// whenever a thread is free, and returns when every thread is done. Returns once all tasks have
// ended, or when stopped once the running ones have. An exception thrown by a task stops the
// batch and is thrown again here after the other tasks have ended.
void RunBatch(const BatchTasks& tasks, int threads);

// The processors this process may run on (at least 1).
int ProcessorCount();

}  // namespace veq
