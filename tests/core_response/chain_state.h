#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/equalizer_state.h"
#include "core/number_text.h"
#include "core/response_model.h"
#include "support/state_eq_string.h"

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

// The chain of the EQ string the state assembles, with the state's master gain.
inline ChainModel ModelChain(const EqualizerState& state) {
  return ModelEqString(AssembleEqString(state), state.MasterGain);
}

// The model's highest gain from 10 Hz to just under half the rate, by a dense log scan.
inline double DensePeakDb(const ChainModel& chain, double sampleRate) {
  constexpr int kPoints = 12000;
  const double low = std::log(10.0);
  const double high = std::log(0.999 * sampleRate / 2);
  double peak = -INFINITY;
  for (int i = 0; i < kPoints; ++i) {
    const double f = std::exp(low + (high - low) * i / (kPoints - 1));
    peak = std::fmax(peak, ResponseDb(chain, f, sampleRate));
  }
  return peak;
}

// The master gain in front of the whole EQ string, nothing left out.
inline std::string WholeChainFilter(const EqualizerState& state) {
  return "volume=" + ShortestDecimal(state.MasterGain) + "," + AssembleEqString(state);
}

}  // namespace veq::test
