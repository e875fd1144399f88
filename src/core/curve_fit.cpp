#include "core/curve_fit.h"

#include <cmath>
#include <limits>
#include <vector>

#include "core/band_fit_problem.h"
#include "core/continuous_gains.h"
#include "core/position_search.h"

namespace veq {

namespace {

// Wider bands only blur what narrower ones shape: the search over the bandwidth stops once
// this many in a row past the best have fitted worse.
constexpr int kWidthsPastBest = 2;

// The gain slider step whose master gain comes nearest to the level the bands leave over.
// Only the steps above 0: a negative master gain sounds the same, inverted.
int NearestGainStep(double levelDb) {
  int best = 5;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (int step = 1; step <= kGainSliderLimit; ++step) {
    const double distance = std::fabs(20 * std::log10(MasterGainOf(step)) - levelDb);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = step;
    }
  }
  return best;
}

}  // namespace

CurveFit FitTarget(const TargetCurve& target, const FitOptions& options) {
  const FitGrid grid = MakeFitGrid(options.sampleRate);
  std::vector<double> targetDb;
  targetDb.reserve(grid.hz.size());
  for (const double hz : grid.hz) targetDb.push_back(TargetDb(target, hz, grid.rate));

  ControlPositions best;
  best.rangeMode = options.rangeMode;
  best.lowCutMode = options.lowCutMode;
  double bestScore = std::numeric_limits<double>::infinity();
  for (int width = kLowestBandWidth;
       width <= kHighestBandWidth && width <= best.bandWidth + kWidthsPastBest; ++width) {
    ControlPositions controls = best;
    controls.bandWidth = width;
    const BandFitProblem problem = MakeBandFitProblem(grid, targetDb, controls);
    std::vector<int> positions = NearestPositions(problem, FitContinuousGains(problem));
    const double score = SettlePositions(problem, positions);
    if (!(score < bestScore)) continue;
    bestScore = score;
    controls.bands.fill(0);
    for (std::size_t i = 0; i < positions.size(); ++i) {
      controls.bands[problem.bands[i].band] = positions[i];
    }
    best = controls;
  }

  // The level: how far the bands' chain at unity gain lies from the target, on average.
  best.gainSlider = 5;
  const ChainModel bands = ModelControls(best);
  double level = 0;
  for (std::size_t k = 0; k < grid.hz.size(); ++k) {
    level += grid.weight[k] * (targetDb[k] - ResponseDb(bands, grid.hz[k], grid.rate));
  }
  best.gainSlider = NearestGainStep(level / grid.totalWeight);
  return CurveFit{best, MeasureFit(ModelControls(best), target, options.sampleRate)};
}

}  // namespace veq
