#include "core/fit_error.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace veq {

namespace {

constexpr int kPointsPerOctave = 48;
constexpr double kTopOfRate = 0.45;

}  // namespace

double FitHighestHz(int sampleRate) {
  return std::min(kFitHighestHz, kTopOfRate * sampleRate);
}

std::vector<double> FitFrequencies(int sampleRate) {
  const double octaves = std::log2(FitHighestHz(sampleRate) / kFitLowestHz);
  const int intervals = std::max(1, static_cast<int>(std::ceil(octaves * kPointsPerOctave)));
  std::vector<double> frequencies;
  frequencies.reserve(intervals + 1);
  for (int i = 0; i <= intervals; ++i) {
    frequencies.push_back(kFitLowestHz * std::exp2(octaves * i / intervals));
  }
  return frequencies;
}

FitError MeasureFit(const ChainModel& chain, const TargetCurve& target, int sampleRate) {
  const std::vector<double> frequencies = FitFrequencies(sampleRate);
  std::vector<double> differences;
  differences.reserve(frequencies.size());
  double sum = 0;
  for (const double hz : frequencies) {
    differences.push_back(ResponseDb(chain, hz, sampleRate) - TargetDb(target, hz, sampleRate));
    sum += differences.back();
  }
  const double mean = sum / static_cast<double>(differences.size());
  FitError error;
  double squares = 0;
  for (std::size_t k = 0; k < differences.size(); ++k) {
    const double d = differences[k] - mean;
    squares += d * d;
    if (!(std::fabs(d) <= error.largestDb)) {
      error.largestDb = std::fabs(d);
      error.largestAtHz = frequencies[k];
    }
  }
  error.rmsDb = std::sqrt(squares / static_cast<double>(differences.size()));
  return error;
}

std::string DescribeFitError(const FitError& error) {
  char text[96];
  std::snprintf(text, sizeof text, "RMS %.2f dB, largest %.2f dB at %.0f Hz", error.rmsDb,
                error.largestDb, error.largestAtHz);
  return text;
}

}  // namespace veq
