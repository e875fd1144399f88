#include "cli/batch_progress.h"

#include <algorithm>
#include <filesystem>

namespace veq {

BatchProgress::BatchProgress(ProgressLine& line, std::vector<std::string> names) : line_(line) {
  for (std::string& name : names) {
    std::string shown = std::filesystem::path(name).filename().string();
    if (shown.empty()) shown = name;
    Source source;
    source.name = std::move(name);
    source.shown = std::move(shown);
    sources_.push_back(std::move(source));
  }
}

void BatchProgress::Started(std::size_t index, std::optional<int> duration) {
  std::lock_guard lock(mutex_);
  Source& source = sources_.at(index);
  source.state = State::Running;
  source.duration = duration;
  // A single render shows itself from the tool's first report on.
  if (sources_.size() > 1) Redraw();
}

void BatchProgress::Reached(std::size_t index, int seconds) {
  std::lock_guard lock(mutex_);
  Source& source = sources_.at(index);
  source.seconds = seconds;
  if (sources_.size() == 1) {
    line_.Show(source.name, source.duration, seconds);
  } else {
    Redraw();
  }
}

void BatchProgress::Ended(std::size_t index) {
  std::lock_guard lock(mutex_);
  Source& source = sources_.at(index);
  if (source.state == State::Ended) return;
  source.state = State::Ended;
  ++ended_;
  if (sources_.size() > 1) Redraw();
}

void BatchProgress::Print(ResultOutput& out, const std::string& text) {
  std::lock_guard lock(mutex_);
  line_.Clear();
  out.Write(text + "\n");
  if (ended_ < static_cast<int>(sources_.size()) && sources_.size() > 1) Redraw();
}

void BatchProgress::Finish() {
  std::lock_guard lock(mutex_);
  line_.Clear();
}

void BatchProgress::Redraw() {
  if (!line_.Enabled()) return;
  std::vector<ProgressLine::Running> running;
  double done = ended_;
  for (const Source& source : sources_) {
    if (source.state != State::Running) continue;
    running.push_back({source.shown, source.duration, source.seconds});
    if (source.duration && *source.duration > 0) {
      done += std::min(1.0, static_cast<double>(source.seconds) / *source.duration);
    }
  }
  const int total = static_cast<int>(sources_.size());
  line_.ShowBatch(ended_, total, done / total, running);
}

}  // namespace veq
