#pragma once

#include <array>

#include "core/band_table.h"
#include "core/response_model.h"

namespace veq {

// The positions of the main window's controls that shape the sound: the band sliders, the
// bandwidth and gain sliders, and the range and low-cut options.
struct ControlPositions {
  std::array<int, kBandCount> bands{};  // slider positions; a band's gain is the inverse
  int bandWidth = 1;                    // 1 to 254
  int gainSlider = 5;                   // -10 to 10; the master gain is a fifth of it
  int rangeMode = 0;                    // 0 = +/- 12 db, 1 = +/- 6 db
  int lowCutMode = 1;                   // 0 = low cut on, 1 = low cut off
};

inline constexpr int kLowestBandWidth = 1;
inline constexpr int kHighestBandWidth = 254;
inline constexpr int kGainSliderLimit = 10;

// The highest band slider position in a range (the lowest is its negative): 12 or 6.
int BandLimit(int rangeMode);

// The master gain of a gain slider position: a fifth of it.
double MasterGainOf(int gainSlider);

// The chain the tools run for these positions, read from the EQ string they give, exactly as
// the curve and the command line's response read the program's own.
ChainModel ModelControls(const ControlPositions& controls);

}  // namespace veq
