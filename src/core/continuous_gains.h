#pragma once

#include <vector>

#include "core/band_fit_problem.h"

namespace veq {

// The gains of the problem's bands, any value within the range, whose chain comes closest to
// the target with the mean level aside: Levenberg-Marquardt on the dB response (Gauss-Newton
// steps, damped until they lower the error), with a faint pull towards 0 for bands that do
// nearly the same work (19 and 20 Hz).
std::vector<double> FitContinuousGains(const BandFitProblem& problem);

// Whole band positions near those gains in the fit's own measure: one band at a time goes to
// its nearest whole step (the one already nearest to a step first) and the others, as far as
// the fit's linear part reaches, make up for it.
std::vector<int> NearestPositions(const BandFitProblem& problem, const std::vector<double>& gains);

}  // namespace veq
