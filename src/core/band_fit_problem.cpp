#include "core/band_fit_problem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/fit_error.h"

namespace veq {

namespace {

constexpr double kTrebleHz = 10000;
constexpr double kTrebleWeight = 0.5;

// The filter's gain in dB over the grid: nothing unless the model applies it.
std::vector<double> FilterDb(const PeakingFilter& filter, const FitGrid& grid) {
  std::vector<double> db(grid.hz.size(), 0.0);
  if (FateAt(filter, grid.rate) != FilterFate::Applied) return db;
  const BiquadCoefficients c = PeakingCoefficients(filter, grid.rate);
  // |H|^2 of a biquad in phi = sin^2(w/2). Written in cos w, it would lose most of its digits
  // for a low band at a high rate, where the sums below are tiny differences of large terms.
  const double n0 = (c.b0 + c.b1 + c.b2) * (c.b0 + c.b1 + c.b2);
  const double n1 = -4 * (c.b0 * c.b1 + 4 * c.b0 * c.b2 + c.b1 * c.b2);
  const double n2 = 16 * c.b0 * c.b2;
  const double d0 = (1 + c.a1 + c.a2) * (1 + c.a1 + c.a2);
  const double d1 = -4 * (c.a1 + 4 * c.a2 + c.a1 * c.a2);
  const double d2 = 16 * c.a2;
  for (std::size_t k = 0; k < db.size(); ++k) {
    const double phi = grid.phi[k];
    const double numerator = n0 + (n1 + n2 * phi) * phi;
    const double denominator = d0 + (d1 + d2 * phi) * phi;
    db[k] = 10 * std::log10(numerator / denominator);
  }
  return db;
}

}  // namespace

FitGrid MakeFitGrid(int sampleRate) {
  FitGrid grid;
  grid.rate = sampleRate;
  grid.hz = FitFrequencies(sampleRate);
  for (const double hz : grid.hz) {
    const double w = 2 * std::numbers::pi * hz / sampleRate;
    grid.weight.push_back(hz < kTrebleHz ? 1.0 : kTrebleWeight);
    grid.phi.push_back(std::sin(w / 2) * std::sin(w / 2));
    grid.totalWeight += grid.weight.back();
  }
  return grid;
}

ScoreSums SumsOf(const FitGrid& grid, const std::vector<double>& difference) {
  ScoreSums sums;
  for (std::size_t k = 0; k < difference.size(); ++k) {
    sums.first += grid.weight[k] * difference[k];
    sums.second += grid.weight[k] * difference[k] * difference[k];
  }
  return sums;
}

double LowestGainLevelDb() {
  return 20 * std::log10(MasterGainOf(1));
}

double HighestGainLevelDb() {
  return 20 * std::log10(MasterGainOf(kGainSliderLimit));
}

double LevelFor(const FitGrid& grid, const ScoreSums& sums) {
  return std::clamp(-sums.first / grid.totalWeight, LowestGainLevelDb(), HighestGainLevelDb());
}

double LevelScore(const FitGrid& grid, const ScoreSums& sums) {
  const double level = LevelFor(grid, sums);
  return sums.second + 2 * level * sums.first + level * level * grid.totalWeight;
}

std::vector<double> BandFitProblem::BandDb(std::size_t index, double gainDb) const {
  PeakingFilter filter = bands[index];
  filter.gainDb = gainDb;
  return FilterDb(filter, *grid);
}

std::vector<double> BandFitProblem::Difference(const std::vector<double>& gainsDb) const {
  std::vector<double> difference(targetDb.size());
  for (std::size_t k = 0; k < difference.size(); ++k) difference[k] = fixedDb[k] - targetDb[k];
  for (std::size_t i = 0; i < gainsDb.size(); ++i) {
    const std::vector<double> db = BandDb(i, gainsDb[i]);
    for (std::size_t k = 0; k < difference.size(); ++k) difference[k] += db[k];
  }
  return difference;
}

BandFitProblem MakeBandFitProblem(const FitGrid& grid, const std::vector<double>& targetDb,
                                  const ControlPositions& controls) {
  BandFitProblem problem;
  problem.grid = &grid;
  problem.targetDb = targetDb;
  problem.limit = BandLimit(controls.rangeMode);
  problem.fixedDb.assign(grid.hz.size(), 0.0);
  for (const PeakingFilter& filter : ModelControls(controls).filters) {
    if (filter.band == kLowCutBand) {
      const std::vector<double> db = FilterDb(filter, grid);
      for (std::size_t k = 0; k < db.size(); ++k) problem.fixedDb[k] += db[k];
    } else if (FateAt(filter, grid.rate) == FilterFate::Applied) {
      // Whether a filter runs depends on its place and width, never on its gain.
      problem.bands.push_back(filter);
    }
  }
  return problem;
}

}  // namespace veq
