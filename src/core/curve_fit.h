#pragma once

#include "core/control_positions.h"
#include "core/fit_error.h"
#include "core/response_model.h"
#include "core/target_curve.h"

namespace veq {

// What a fit keeps as it finds them: the range and the low cut, and the rate it is judged at.
struct FitOptions {
  int rangeMode = 0;
  int lowCutMode = 1;
  int sampleRate = kAssumedSampleRate;
};

struct CurveFit {
  ControlPositions controls;
  FitError error;  // of ModelControls(controls) against the target, at the rate
};

// The band positions (whole steps within the range), the bandwidth and the gain slider whose
// chain comes closest to the target over the fit's span at the rate, the mean level of the
// difference aside: least squares on the dB response, weighting the span below 10 kHz twice
// as much as the treble, refined with Gauss-Newton steps and settled by a local search over
// the whole positions. The gain slider then takes the step nearest to the level left over.
CurveFit FitTarget(const TargetCurve& target, const FitOptions& options);

}  // namespace veq
