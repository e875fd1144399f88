#include "core/band_feedback.h"

#include "core/colors.h"

namespace veq {

BandFeedback ComputeBandFeedback(int v, int minimum, double top, double height, int rangeMode,
                                 const std::string& bandLabel) {
  BandFeedback fb;
  const std::string text = std::to_string(v);
  const bool negative = text.front() == '-';
  const std::string magnitude = negative ? text.substr(1) : text;
  fb.frequencyCaption = "Selected Frequency: " + bandLabel;
  // The read-out shows the band's gain, which is the slider value negated.
  fb.valueCaption = negative ? "Selected Frequency Value: " + magnitude + "db"
                             : "Selected Frequency Value: -" + magnitude + "db";
  if (rangeMode != 0 && rangeMode != 1) return fb;

  const double centre = top + height / 2;
  fb.drawBar = true;
  fb.barY2 = centre;
  // Full scale is 60 pixels either side of the centre line in both ranges.
  fb.barY1 = centre + v * (rangeMode == 0 ? 5 : 10);

  const double m = minimum;
  if (v > m / 2) {
    fb.barColor = kGreen;
  } else if (v > m / 1.1) {
    fb.barColor = kYellow;
  } else if (v > m * 1.1) {
    fb.barColor = kRed;
  }
  return fb;
}

GainFeedback ComputeGainFeedback(int g, double left, double width) {
  GainFeedback fb;
  const double factor = g / 5.0;
  std::optional<std::uint32_t> color;
  if (g < 0) color = kGreen;
  if (factor < -1) color = kYellow;
  if (factor < -1.5) color = kRed;
  if (g > 0) color = kGreen;
  if (factor > 1) color = kYellow;
  if (factor > 1.5) color = kRed;
  fb.color = color;

  const double centre = left + width / 2;
  fb.x2 = left + width - width / 2;
  fb.x1 = g / 2.0 * 25 + centre;
  return fb;
}

}  // namespace veq
