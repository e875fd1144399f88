#pragma once

#include <array>
#include <string_view>

namespace veq {

inline constexpr int kBandCount = 32;

// One band of the equalizer: its centre frequency as the filter writes it, the
// start of its filter piece, and the label shown under its slider.
struct BandRow {
  std::string_view frequency;
  std::string_view filterPrefix;
  std::string_view label;
};

// The fixed list of the 32 bands, index 0 (19 Hz) to 31 (20 kHz).
extern const std::array<BandRow, kBandCount> BandTable;

// The low-cut filter that stands in for bands 0 to 2 when the low cut is on.
inline constexpr std::string_view kLowCutFilter = "equalizer=f=1:width_type=o:width=25";
inline constexpr std::string_view kLowCutGain = ":g=-5";

}  // namespace veq
