#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/band_table.h"
#include "core/equalizer_window.h"

namespace veq {

// The one record of the current settings. The program holds exactly one; every
// routine that reads or writes settings is given that instance.
struct EqualizerState {
  EqualizerState() { BandGain.fill("0"); }

  std::array<std::string, kBandCount> BandGain;  // text after "g=" for each band
  std::int16_t BandWidth = 1;                    // 1 to 254
  double MasterGain = 0;                         // gain slider value / 5
  std::int16_t RangeMode = 0;                    // 0 = +/- 12 db, 1 = +/- 6 db
  std::int16_t LowCutMode = 1;                   // 0 = low cut on, 1 = low cut off
  std::int16_t CurrentPreset = 0;                // 0 = no preset, 1 to 6
  std::string PresetFilePath;
  std::string PresetStartingFile;  // read in place of PresetFilePath while nothing is there
  std::string EqString;
};

// Band width 1 and every band gain "0"; sliders and the EQ string are not touched.
void ResetBands(EqualizerState& state);

// Writes each band's label from the band table under its slider.
void SetBandLabels(EqualizerWindow& window);

}  // namespace veq
