#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/band_table.h"

namespace veq {

// Everything a preset stores: the band slider positions and the tone settings.
struct PresetSettings {
  std::array<int, kBandCount> bands{};
  int lowCutMode = 1;
  int rangeMode = 0;
  int bandWidth = 1;
  double masterGain = 1.0;
};

// The "Frequency" value: 32 band positions, then "LowCut=", "Range=", "BandWidth="
// (three digits) and "AudioGain=" (master gain times 100), joined by ':'.
std::string BuildPresetValue(const PresetSettings& settings);

// What a stored value asks of the controls; an empty field leaves its control alone.
struct PresetFields {
  std::optional<int> rangeOption;   // Option2 index to select
  std::optional<int> lowCutOption;  // Option3 index to select
  std::optional<int> bandWidth;     // bandwidth slider position
  std::optional<int> gain;          // gain slider position
  std::array<std::optional<int>, kBandCount> bands{};
};

// Reads a value as written by BuildPresetValue or edited by hand. Keywords are found
// without regard to case, each keyword field has a fixed width (1, 1, 3 and 4
// characters), and band fields are the ':'-separated fields in order. Numbers far
// beyond any slider come back clamped to the int range; the sliders clamp the rest.
PresetFields ParsePresetValue(std::string_view text);

// A number as a preset field may hold it: an optional '-', decimal digits and an
// optional '.' with more digits. Nothing else is accepted, not even blanks.
std::optional<double> ReadPresetNumber(std::string_view text);

}  // namespace veq
