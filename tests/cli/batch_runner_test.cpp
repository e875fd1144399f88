#include "cli/batch_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace veq {
namespace {

using namespace std::chrono_literals;

// A batch whose tasks note how many run at once and when each starts and ends.
class Recorder {
 public:
  explicit Recorder(std::size_t count) : starts_(count), ends_(count) {
    tasks.count = count;
    tasks.after.resize(count);
    tasks.run = [this](std::size_t i) { Run(i); };
    tasks.ended = [this](std::size_t i) {
      EXPECT_EQ(std::this_thread::get_id(), caller_) << "delivered on the calling thread";
      delivered.push_back(i);
    };
  }

  std::chrono::milliseconds pause = 20ms;
  std::function<void(std::size_t)> during;
  BatchTasks tasks;
  std::vector<std::size_t> delivered;
  std::atomic<int> most{0};

  std::chrono::steady_clock::time_point Start(std::size_t i) const { return starts_[i]; }
  std::chrono::steady_clock::time_point End(std::size_t i) const { return ends_[i]; }

 private:
  void Run(std::size_t i) {
    starts_[i] = std::chrono::steady_clock::now();
    const int now = ++running_;
    int seen = most;
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
    if (during) during(i);
    // Later tasks are shorter, so they end before earlier ones.
    std::this_thread::sleep_for(pause * static_cast<int>(tasks.count - i));
    --running_;
    ends_[i] = std::chrono::steady_clock::now();
  }

  const std::thread::id caller_ = std::this_thread::get_id();
  std::atomic<int> running_{0};
  std::vector<std::chrono::steady_clock::time_point> starts_;
  std::vector<std::chrono::steady_clock::time_point> ends_;
};

std::vector<std::size_t> Upto(std::size_t count) {
  std::vector<std::size_t> all(count);
  for (std::size_t i = 0; i < count; ++i) all[i] = i;
  return all;
}

TEST(BatchRunnerTest, RunsUpToTheThreadCountAndDeliversInOrder) {
  for (const int threads : {1, 3, 16}) {
    SCOPED_TRACE(threads);
    Recorder recorder(8);
    RunBatch(recorder.tasks, threads);
    EXPECT_EQ(recorder.delivered, Upto(8));
    EXPECT_EQ(recorder.most, std::min(threads, 8));
  }
}

TEST(BatchRunnerTest, ATaskStartsOnlyAfterTheOneItComesAfter) {
  Recorder recorder(6);
  recorder.tasks.after[4] = 0;  // task 0 is the longest
  RunBatch(recorder.tasks, 4);
  EXPECT_EQ(recorder.delivered, Upto(6));
  EXPECT_GE(recorder.Start(4), recorder.End(0));
  EXPECT_LT(recorder.Start(5), recorder.End(0)) << "the later task went ahead meanwhile";
}

TEST(BatchRunnerTest, OnceStoppedNothingMoreStartsAndWhatRanIsDelivered) {
  Recorder recorder(10);
  std::atomic<bool> stop{false};
  recorder.tasks.stopped = [&stop] { return stop.load(); };
  recorder.during = [&stop](std::size_t i) {
    if (i == 3) stop = true;
  };
  RunBatch(recorder.tasks, 2);
  // Tasks 0 to 3 started before the stop; the ones after it never ran.
  ASSERT_GE(recorder.delivered.size(), 4u);
  EXPECT_LE(recorder.delivered.size(), 5u);
  EXPECT_TRUE(std::is_sorted(recorder.delivered.begin(), recorder.delivered.end()));
  EXPECT_EQ(std::vector<std::size_t>(recorder.delivered.begin(), recorder.delivered.begin() + 4),
            Upto(4));
}

TEST(BatchRunnerTest, AnExceptionStopsTheBatchAndIsThrownAgain) {
  Recorder recorder(8);
  recorder.during = [](std::size_t i) {
    if (i == 2) throw std::runtime_error("task 2 failed");
  };
  EXPECT_THROW(RunBatch(recorder.tasks, 2), std::runtime_error);
  EXPECT_EQ(std::count(recorder.delivered.begin(), recorder.delivered.end(), 2u), 0);
  EXPECT_LT(recorder.delivered.size(), 8u);
}

}  // namespace
}  // namespace veq
