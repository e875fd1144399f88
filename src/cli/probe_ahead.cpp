#include "cli/probe_ahead.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "cli/interrupt_watch.h"
#include "jobs/in_process_probe.h"

namespace veq {

namespace {

bool SameUnchangedFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

}  // namespace

ProbeAhead::ProbeAhead(std::vector<std::string> sources, std::size_t renders)
    : sources_(std::move(sources)),
      renders_(std::max<std::size_t>(renders, 1)),
      tasks_(sources_.size()) {
  // When every task starts at once there is nothing to probe ahead of.
  if (sources_.size() <= renders_) return;
  try {
    thread_ = std::thread([this] { ProbeAll(); });
  } catch (const std::system_error&) {
    // Every render probes its source in its turn.
  }
}

ProbeAhead::~ProbeAhead() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ProbeAhead::ProbeAll() {
  for (std::size_t i = renders_; i < sources_.size(); ++i) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return ending_ || i < takenUpTo_ + renders_; });
    if (ending_ || Interrupted()) return;
    Task& task = tasks_[i];
    if (task.state != State::kWaiting || sources_[i].empty()) continue;
    task.state = State::kProbing;
    lock.unlock();

    // Opened as a render opens it: a pipe or a device is never read.
    SourceFile::Refusal refusal;
    const std::optional<SourceFile> opened = SourceFile::Open(sources_[i], refusal);
    struct stat file {};
    std::optional<ProbeFacts> facts;
    if (opened && fstat(opened->Descriptor(), &file) == 0) {
      facts = ProbeInProcess(opened->ToolPath(), opened->InputFormat(),
                             ProbeReach::kHeaderWhereItTells);
    }
    const bool librariesLoaded = !opened || facts.has_value();

    lock.lock();
    task.facts = std::move(facts);
    task.file = file;
    task.state = State::kReady;
    changed_.notify_all();
    // Without FFmpeg's libraries every render runs ffprobe in its turn.
    if (!librariesLoaded) return;
  }
}

std::optional<ProbeFacts> ProbeAhead::Take(std::size_t index, const SourceFile& opened) {
  struct stat now {};
  const bool known = fstat(opened.Descriptor(), &now) == 0;
  std::unique_lock lock(mutex_);
  if (index >= tasks_.size()) return std::nullopt;
  if (index + 1 > takenUpTo_) {
    takenUpTo_ = index + 1;
    changed_.notify_all();
  }
  Task& task = tasks_[index];
  changed_.wait(lock, [&task] { return task.state != State::kProbing; });
  const bool ready = task.state == State::kReady;
  task.state = State::kTaken;
  if (!ready || !task.facts || !known || !SameUnchangedFile(now, task.file)) return std::nullopt;
  return std::move(task.facts);
}

}  // namespace veq
