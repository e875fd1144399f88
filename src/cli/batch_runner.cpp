#include "cli/batch_runner.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace veq {

namespace {

enum class TaskState { Waiting, Running, Ended };

class Batch {
 public:
  explicit Batch(const BatchTasks& tasks) : tasks_(tasks), states_(tasks.count) {}

  // One thread's loop: takes tasks until none is left or the batch is stopped.
  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      const std::optional<std::size_t> next = NextTask();
      if (!next) {
        if (!StartsLeft()) break;
        changed_.wait(lock);
        continue;
      }
      states_[*next] = TaskState::Running;
      lock.unlock();
      std::exception_ptr error;
      try {
        tasks_.run(*next);
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      states_[*next] = TaskState::Ended;
      if (error && !error_) error_ = error;
      changed_.notify_all();
    }
    --working_;
    changed_.notify_all();
  }

  // Counts a thread in before it starts, or out when it could not be started.
  void Enlist() {
    std::lock_guard lock(mutex_);
    ++working_;
  }
  void Discharge() {
    std::lock_guard lock(mutex_);
    --working_;
  }

  // Hands the ended tasks to `ended` in their order, on the calling thread, until every
  // thread is done; a task that never started is passed over.
  void Deliver() {
    std::unique_lock lock(mutex_);
    std::size_t next = 0;
    for (;;) {
      while (next < states_.size() && states_[next] == TaskState::Ended && !error_) {
        lock.unlock();
        tasks_.ended(next++);
        lock.lock();
      }
      if (working_ == 0) break;
      changed_.wait(lock);
    }
    // Every thread is done: what is left ended after a failure, or never started.
    for (; next < states_.size() && !error_; ++next) {
      if (states_[next] != TaskState::Ended) continue;
      lock.unlock();
      tasks_.ended(next);
      lock.lock();
    }
  }

  std::exception_ptr Error() const { return error_; }

 private:
  bool Stopped() const { return error_ || (tasks_.stopped && tasks_.stopped()); }

  bool StartsLeft() const {
    return !Stopped() &&
           std::find(states_.begin(), states_.end(), TaskState::Waiting) != states_.end();
  }

  std::optional<std::size_t> NextTask() const {
    if (Stopped()) return std::nullopt;
    for (std::size_t i = 0; i < states_.size(); ++i) {
      if (states_[i] != TaskState::Waiting) continue;
      const std::optional<std::size_t> after =
          i < tasks_.after.size() ? tasks_.after[i] : std::nullopt;
      if (!after || states_[*after] == TaskState::Ended) return i;
    }
    return std::nullopt;
  }

  const BatchTasks& tasks_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<TaskState> states_;
  int working_ = 0;
  std::exception_ptr error_;
};

}  // namespace

void RunBatch(const BatchTasks& tasks, int threads) {
  const std::size_t wanted = std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)),
                                                   std::max<std::size_t>(tasks.count, 1));
  Batch batch(tasks);
  std::vector<std::thread> workers;
  workers.reserve(wanted);
  while (workers.size() < wanted) {
    batch.Enlist();
    try {
      workers.emplace_back([&batch] { batch.Work(); });
    } catch (const std::system_error&) {
      batch.Discharge();
      break;
    }
  }
  if (workers.empty()) {
    // Without a thread of its own the batch runs here, one task after the other.
    batch.Enlist();
    batch.Work();
  }
  batch.Deliver();
  for (std::thread& worker : workers) worker.join();
  if (batch.Error()) std::rethrow_exception(batch.Error());
}

int ProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace veq
