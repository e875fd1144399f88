#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace veq {

// What the status strip and a band's indicator bar show for one band slider.
struct BandFeedback {
  std::string frequencyCaption;           // Label7(4)
  std::string valueCaption;               // Label7(7)
  bool drawBar = false;                   // the bar is redrawn only for range modes 0 and 1
  double barY1 = 0;                       // the moving end of the bar
  double barY2 = 0;                       // the centre line
  std::optional<std::uint32_t> barColor;  // packed colour; empty leaves the colour as it was
};

// v: slider value; minimum: slider's lower limit; top/height: the slider's geometry in
// the band panel; bandLabel: the caption of the band's frequency label.
BandFeedback ComputeBandFeedback(int v, int minimum, double top, double height, int rangeMode,
                                 const std::string& bandLabel);

// The gain bar under the gain slider.
struct GainFeedback {
  double x1 = 0;                       // end towards the thumb
  double x2 = 0;                       // the slider's centre
  std::optional<std::uint32_t> color;  // empty at 0: the bar keeps its colour
};

// g: gain slider value; left/width: the gain slider's geometry in the command panel.
GainFeedback ComputeGainFeedback(int g, double left, double width);

}  // namespace veq
