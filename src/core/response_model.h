#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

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

// The chain of an EQ string, one filter per comma-separated piece, with a master gain. An
// empty EQ string has no filters. A piece that does not read as an equalizer filter of the
// EQ string's own form gets NaN numbers, so it counts as a filter that cannot run.
ChainModel ModelEqString(std::string_view eqString, double masterGain);

// Until the probe reads the source's rate, the chain is judged, and handed to the tools,
// as at the most common one.
inline constexpr int kAssumedSampleRate = 44100;

// The rate the chain is judged at: the probed one, or kAssumedSampleRate while it is
// unknown (0 or less).
int JudgedSampleRate(int probedRate);

// The filter's coefficients at a sample rate, exactly as ffmpeg computes them. Where the
// width is too large for the filter's place under half the rate, or the band lies exactly
// there, sinh overflows and the coefficients turn NaN or infinite.
BiquadCoefficients PeakingCoefficients(const PeakingFilter& filter, double sampleRate);

// What ffmpeg makes of one filter at a sample rate.
enum class FilterFate {
  Applied,  // it runs as its coefficients say
  // Its frequency is above half the rate (or its width or frequency is not above 0): ffmpeg
  // says "Invalid frequency and/or width!" and passes the sound through it unchanged.
  Skipped,
  // Its coefficients are not finite: it would turn the whole output into NaN (silence or
  // full-scale DC once written), so the tools are never given it.
  LeftOut,
};

FilterFate FateAt(const PeakingFilter& filter, double sampleRate);

// Positions in `chain.filters` of the filters left out at the rate, in chain order.
std::vector<std::size_t> LeftOutFilters(const ChainModel& chain, double sampleRate);

// Magnitude at one frequency in dB of the chain as ffmpeg runs it at the rate: the applied
// filters and the master gain (20 log10 |gain|: a negative gain only inverts the phase, 0
// gives -infinity); skipped and left-out filters count as not there.
double ResponseDb(const ChainModel& chain, double frequencyHz, double sampleRate);

}  // namespace veq
