#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cli/progress_line.h"
#include "cli/result_output.h"

namespace veq {

// The progress of a batch of renders on one terminal line, fed from the threads that render
// and from the one that writes the final lines. One source shows its own bar and percentage;
// several show the sources ended of all and each running one's progress.
class BatchProgress {
 public:
  // `names` are the sources as given, in their order.
  BatchProgress(ProgressLine& line, std::vector<std::string> names);

  // The render of source `index` starts; its duration in seconds when it is known.
  void Started(std::size_t index, std::optional<int> duration);
  // The tool has reported `seconds` of audio for source `index`.
  void Reached(std::size_t index, int seconds);
  // Source `index` has its final line, whatever it says.
  void Ended(std::size_t index);

  // Writes one final line in place of the progress line; the progress comes back after it
  // while sources are left.
  void Print(ResultOutput& out, const std::string& text);
  // The batch is over: the progress line goes, also when sources were left alone.
  void Finish();

 private:
  enum class State { Waiting, Running, Ended };
  struct Source {
    std::string name;   // as given, for a single source
    std::string shown;  // its file name, in a batch
    State state = State::Waiting;
    std::optional<int> duration;
    int seconds = 0;
  };

  void Redraw();

  std::mutex mutex_;
  ProgressLine& line_;
  std::vector<Source> sources_;
  int ended_ = 0;
};

}  // namespace veq
