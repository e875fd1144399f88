#pragma once

#include <cstddef>
#include <vector>

#include "core/control_positions.h"
#include "core/response_model.h"

namespace veq {

// The frequencies a fit works on (those it is judged at), the weight of each, and the sin^2(w/2)
// a biquad's magnitude there is written in. Below 10 kHz a point counts twice what it counts above:
// a headphone's treble varies with the fit on the head, and corrections of it are the least
// certain.
struct FitGrid {
  std::vector<double> hz;
  std::vector<double> weight;
  std::vector<double> phi;  // sin^2(w / 2)
  double totalWeight = 0;
  double rate = 0;
};

FitGrid MakeFitGrid(int sampleRate);

// The weighted sums of a difference (the chain less the target) and of its square over the
// grid, from which the score follows.
struct ScoreSums {
  double first = 0;
  double second = 0;
};

ScoreSums SumsOf(const FitGrid& grid, const std::vector<double>& difference);

// The levels the gain slider reaches (its steps 1 to 10): -14 dB to +6 dB.
double LowestGainLevelDb();
double HighestGainLevelDb();

// The level that best makes up the difference, within what the gain slider reaches: the
// weighted mean of the difference, negated and held to that span.
double LevelFor(const FitGrid& grid, const ScoreSums& sums);

// The score: the weighted sum of squares of the difference with that level added. While the
// gain can make up the mean, that is the mean taken away; bands that would leave a level it
// cannot reach pay for the rest.
double LevelScore(const FitGrid& grid, const ScoreSums& sums);

// The fit at one bandwidth: the band filters the chain applies at the rate (in chain order,
// their gains to be found), what the rest of the chain does (the low cut), the target, and
// the range's limit. Responses are in dB over the grid.
struct BandFitProblem {
  const FitGrid* grid = nullptr;
  std::vector<PeakingFilter> bands;
  std::vector<double> fixedDb;
  std::vector<double> targetDb;
  int limit = 12;

  // What band `index` does at a gain, as the model runs it.
  std::vector<double> BandDb(std::size_t index, double gainDb) const;
  // The chain less the target at the given gains of the bands.
  std::vector<double> Difference(const std::vector<double>& gainsDb) const;
};

// The problem of the chain that `controls` gives at its bandwidth, range and low cut (the band
// positions do not matter).
BandFitProblem MakeBandFitProblem(const FitGrid& grid, const std::vector<double>& targetDb,
                                  const ControlPositions& controls);

}  // namespace veq
