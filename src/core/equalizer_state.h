#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/band_table.h"
#include "core/equalizer_model.h"

namespace veq {

// The settings the render and the command line read: the window writes them from its
// equalizer model after every change, the command line from the model of its preset.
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
  // The chain EqString was formatted from, as numbers; nothing while it is not built.
  std::optional<EqChain> BuiltChain;
};

// Writes the model's settings, its EQ string with its chain and its band gain texts into the
// record; the preset file's place is left as it is.
void StoreSettings(const EqualizerModel& model, EqualizerState& state);

// The chain as the tools run it: the built chain's filters (none while it is not built) and
// the master gain.
ChainModel OutputChain(const EqualizerState& state);

}  // namespace veq
