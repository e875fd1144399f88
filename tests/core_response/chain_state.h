#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/eq_string_builder.h"
#include "core/equalizer_state.h"
#include "core/number_text.h"

namespace veq::test {

// A state whose band gains repeat `gains` over the 32 bands.
inline EqualizerState MakeState(int lowCutMode, int bandWidth, double masterGain,
                                const std::vector<std::string>& gains) {
  EqualizerState state;
  state.LowCutMode = static_cast<std::int16_t>(lowCutMode);
  state.BandWidth = static_cast<std::int16_t>(bandWidth);
  state.MasterGain = masterGain;
  for (int i = 0; i < kBandCount; ++i) state.BandGain[i] = gains[i % gains.size()];
  return state;
}

// The filter the tools are given: the master gain in front of the EQ string.
inline std::string ToolFilter(const EqualizerState& state) {
  return "volume=" + ShortestDecimal(state.MasterGain) + "," + AssembleEqString(state);
}

}  // namespace veq::test
