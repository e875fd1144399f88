#include "core/glide.h"

namespace veq {

bool GlideTick(EqualizerWindow& window, std::int16_t& glideTicks) {
  ++glideTicks;
  for (int i = 0; i < window.BandSliderCount(); ++i) {
    const int v = window.BandSliderValue(i);
    if (v > 0) {
      window.SetBandSliderValue(i, v - 1);
    } else if (v < 0) {
      window.SetBandSliderValue(i, v + 1);
    }
  }
  if (glideTicks > 32) {
    glideTicks = 0;
    return window.BandSliderCount() > 0 && window.BandSliderValue(0) != 0;
  }
  return true;
}

}  // namespace veq
