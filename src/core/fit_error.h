#pragma once

#include <string>
#include <vector>

#include "core/response_model.h"
#include "core/target_curve.h"

namespace veq {

// The span a fit is judged over: 20 Hz to 16 kHz, or to 45 % of a lower rate (a chain does
// nothing near half its rate that a target could ask for).
inline constexpr double kFitLowestHz = 20;
inline constexpr double kFitHighestHz = 16000;
double FitHighestHz(int sampleRate);

// The frequencies a fit is judged at: 48 a octave, log-spaced over the span at the rate.
std::vector<double> FitFrequencies(int sampleRate);

// How far a chain's response lies from a target once the mean level of the difference is
// taken away: the root mean square and the largest difference in dB, and where the largest is.
struct FitError {
  double rmsDb = 0;
  double largestDb = 0;
  double largestAtHz = 0;
};

FitError MeasureFit(const ChainModel& chain, const TargetCurve& target, int sampleRate);

// "RMS 0.42 dB, largest 1.31 dB at 6300 Hz".
std::string DescribeFitError(const FitError& error);

}  // namespace veq
