#pragma once

#include <vector>

#include "core/band_fit_problem.h"

namespace veq {

// Moves the whole band positions while that lowers the score: one band by one or two steps,
// two bands up to three apart by a step each, or three neighbours by a step each, until no
// such move helps. Returns the score (LevelScore) of the positions it leaves.
double SettlePositions(const BandFitProblem& problem, std::vector<int>& positions);

}  // namespace veq
