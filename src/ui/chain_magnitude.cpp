#include "ui/chain_magnitude.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace veq {
namespace {

// The span of the peak search.
constexpr double kPeakLowHz = 10;
constexpr double kPeakTopOfNyquist = 0.999;
// Every filter is at least an octave wide, so 46 points an octave find each bump; the
// search then settles its top.
constexpr int kCoarsePoints = 512;
// Grid maxima this close to the best are searched too, since the true peak may lie beside
// any of them; the highest few are enough and keep the cost bounded.
constexpr double kCandidateMarginDb = 0.5;
constexpr std::size_t kMostSearches = 4;
constexpr int kSearchSteps = 40;

ChainMagnitude::Quadratic SquaredMagnitude(double k0, double k1, double k2) {
  // |k0 + k1 z^-1 + k2 z^-2|^2 on the unit circle.
  const double sum = k0 + k1 + k2;
  return {sum * sum, -4 * (k0 * k1 + 4 * k0 * k2 + k1 * k2), 16 * k0 * k2};
}

double Evaluate(const ChainMagnitude::Quadratic& q, double phi) {
  return q.c0 + phi * (q.c1 + phi * q.c2);
}

// dB at a point of the peak search, which runs on the natural log of the frequency.
double DbAtLog(const ChainMagnitude& magnitude, double logHz) {
  return MagnitudeDb(magnitude, std::exp(logHz));
}

// The top of the response between two log frequencies around a grid maximum.
double SearchTop(const ChainMagnitude& magnitude, double low, double high) {
  const double ratio = (std::sqrt(5.0) - 1) / 2;
  double a = high - ratio * (high - low);
  double b = low + ratio * (high - low);
  double fa = DbAtLog(magnitude, a);
  double fb = DbAtLog(magnitude, b);
  for (int step = 0; step < kSearchSteps; ++step) {
    if (fa < fb) {
      low = a;
      a = b;
      fa = fb;
      b = low + ratio * (high - low);
      fb = DbAtLog(magnitude, b);
    } else {
      high = b;
      b = a;
      fb = fa;
      a = high - ratio * (high - low);
      fa = DbAtLog(magnitude, a);
    }
  }
  return std::fmax(fa, fb);
}

}  // namespace

ChainMagnitude PrepareChainMagnitude(const ChainModel& chain, double sampleRate) {
  ChainMagnitude magnitude;
  magnitude.sampleRate = sampleRate;
  magnitude.masterGainDb = 20 * std::log10(std::fabs(chain.masterGain));
  magnitude.sections.reserve(chain.filters.size());
  for (const PeakingFilter& filter : chain.filters) {
    if (FateAt(filter, sampleRate) != FilterFate::Applied) continue;
    const BiquadCoefficients c = PeakingCoefficients(filter, sampleRate);
    magnitude.sections.push_back(
        {SquaredMagnitude(c.b0, c.b1, c.b2), SquaredMagnitude(1, c.a1, c.a2)});
  }
  return magnitude;
}

double MagnitudeDb(const ChainMagnitude& magnitude, double frequencyHz) {
  return MagnitudeDbAtPhase(magnitude, PhaseTerm(frequencyHz, magnitude.sampleRate));
}

double PhaseTerm(double frequencyHz, double sampleRate) {
  const double s = std::sin(std::numbers::pi * frequencyHz / sampleRate);
  return s * s;
}

double MagnitudeDbAtPhase(const ChainMagnitude& magnitude, double phi) {
  // The product of the squared ratios stays far from overflow even for the chain's
  // largest gains (a few hundred dB), so one logarithm serves the whole chain.
  double squared = 1;
  for (const ChainMagnitude::Section& section : magnitude.sections) {
    squared *= Evaluate(section.numerator, phi) / Evaluate(section.denominator, phi);
  }
  return magnitude.masterGainDb + 10 * std::log10(squared);
}

double PeakMagnitudeDb(const ChainMagnitude& magnitude) {
  const double low = std::log(kPeakLowHz);
  const double high = std::log(kPeakTopOfNyquist * magnitude.sampleRate / 2);
  const double step = (high - low) / (kCoarsePoints - 1);
  std::vector<double> grid(kCoarsePoints);
  for (int i = 0; i < kCoarsePoints; ++i) grid[i] = DbAtLog(magnitude, low + step * i);
  const double best = *std::max_element(grid.begin(), grid.end());
  // A plateau counts once, at its first point.
  std::vector<int> candidates;
  for (int i = 0; i < kCoarsePoints; ++i) {
    const bool rising = i == 0 || grid[i] > grid[i - 1];
    const bool falling = i == kCoarsePoints - 1 || grid[i] >= grid[i + 1];
    if (rising && falling && !(grid[i] < best - kCandidateMarginDb)) candidates.push_back(i);
  }
  std::sort(candidates.begin(), candidates.end(), [&](int a, int b) { return grid[a] > grid[b]; });
  if (candidates.size() > kMostSearches) candidates.resize(kMostSearches);
  double peak = best;
  for (int i : candidates) {
    const double from = low + step * std::max(i - 1, 0);
    const double to = low + step * std::min(i + 1, kCoarsePoints - 1);
    peak = std::fmax(peak, SearchTop(magnitude, from, to));
  }
  return peak;
}

}  // namespace veq
