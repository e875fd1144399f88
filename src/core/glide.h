#pragma once

#include <cstdint>

#include "core/equalizer_window.h"

namespace veq {

// One tick of the flattening glide: every band one step towards 0. Returns whether
// the glide's timer stays enabled. After its 33rd tick the glide stops unless the
// first band is still off 0, in which case it runs another round.
bool GlideTick(EqualizerWindow& window, std::int16_t& glideTicks);

}  // namespace veq
