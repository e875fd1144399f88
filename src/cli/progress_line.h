#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace veq {

// The one progress line of a render on the terminal, redrawn in place with a carriage return.
// It is drawn only when its descriptor is a terminal; otherwise every call does nothing, so
// redirected output holds nothing but the final lines.
class ProgressLine {
 public:
  explicit ProgressLine(int fd);

  bool Enabled() const { return enabled_; }

  // The render of `name` has reached `seconds` of audio, of `duration` when that is known.
  void Show(const std::string& name, std::optional<int> duration, int seconds);

  // One render of a batch that is under way.
  struct Running {
    std::string name;
    std::optional<int> duration;
    int seconds = 0;
  };
  // A batch of `total` sources of which `ended` have ended and `fraction` (0 to 1) of the whole
  // is done: "[######------] 3/12 done  a.wav 45%  b.wav 00:01:23".
  void ShowBatch(int ended, int total, double fraction, const std::vector<Running>& running);
  // Blanks the line, so that a final line can be written in its place.
  void Clear();

 private:
  void Draw(const std::string& text);

  int fd_;
  bool enabled_;
  std::size_t columns_ = 80;
  std::string shown_;
};

}  // namespace veq
