#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "core/equalizer_state.h"

namespace veq {

// Band index that marks the low-cut filter, which stands in for bands 0 to 2.
inline constexpr int kLowCutBand = -1;

// One `equalizer` filter of the chain with width_type o: a peaking biquad of the
// Audio EQ Cookbook whose width is given in octaves.
struct PeakingFilter {
  int band = kLowCutBand;  // band table index, or kLowCutBand
  double frequencyHz = 0;
  double widthOctaves = 0;
  double gainDb = 0;
};

// Biquad coefficients divided by a0, as the filter runs them:
// y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2].
struct BiquadCoefficients {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

// The chain the tools run: "volume=" with the master gain, then the filters in order.
struct ChainModel {
  std::vector<PeakingFilter> filters;
  double masterGain = 1;
};

// The chain AssembleEqString(state) gives, with the state's master gain. A gain text
// that is not a number gives a NaN gain, so the chain reads as invalid.
ChainModel ModelChain(const EqualizerState& state);

// The filter's coefficients at a sample rate. Where the width is too large for the
// filter's place under Nyquist, sinh overflows and the coefficients turn NaN or
// infinite, exactly as the filter itself computes them.
BiquadCoefficients PeakingCoefficients(const PeakingFilter& filter, double sampleRate);

// True when every coefficient is finite. A filter that fails this outputs NaN for
// every sample, which poisons everything after it.
bool FilterIsValid(const PeakingFilter& filter, double sampleRate);

// Position in `chain.filters` of the first filter that is invalid at the rate.
std::optional<std::size_t> FirstInvalidFilter(const ChainModel& chain, double sampleRate);

bool ChainIsValid(const ChainModel& chain, double sampleRate);

// Magnitude of the whole chain at one frequency in dB, master gain included
// (20 log10 |gain|: a negative gain only inverts the phase, 0 gives -infinity).
// NaN where the chain is invalid.
double ResponseDb(const ChainModel& chain, double frequencyHz, double sampleRate);

// Highest ResponseDb on a log grid from 10 Hz to just under Nyquist; NaN where the
// chain is invalid.
double PeakGainDb(const ChainModel& chain, double sampleRate);

}  // namespace veq
