#include "core/continuous_gains.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/linear_system.h"

namespace veq {

namespace {

constexpr double kSmoothing = 1e-7;  // of what a band's 1 dB does over the grid
constexpr double kDerivativeStepDb = 0.05;
constexpr int kSteps = 30;
constexpr int kDampingAttempts = 8;
constexpr double kFirstDamping = 1e-3;
constexpr double kLeastDamping = 1e-9;
// A step that lowers the error by less than this share of it ends the descent.
constexpr double kSettled = 1e-5;

using Slopes = std::vector<std::vector<double>>;  // [band][point], dB per dB of gain

Slopes SlopesAt(const BandFitProblem& problem, const std::vector<double>& gains) {
  Slopes slopes(gains.size());
  for (std::size_t i = 0; i < gains.size(); ++i) {
    const std::vector<double> at = problem.BandDb(i, gains[i]);
    slopes[i] = problem.BandDb(i, gains[i] + kDerivativeStepDb);
    for (std::size_t k = 0; k < at.size(); ++k) {
      slopes[i][k] = (slopes[i][k] - at[k]) / kDerivativeStepDb;
    }
  }
  return slopes;
}

class Descent {
 public:
  explicit Descent(const BandFitProblem& problem) : problem_(problem), grid_(*problem.grid) {
    double scale = 0;
    for (std::size_t i = 0; i < problem.bands.size(); ++i) {
      for (const double d : problem.BandDb(i, 1.0)) scale += d * d;
    }
    smoothing_ = kSmoothing * scale / std::max<std::size_t>(1, problem.bands.size());
  }

  std::vector<double> Run() const {
    std::vector<double> gains(problem_.bands.size(), 0.0);
    std::vector<double> difference = problem_.Difference(gains);
    double error = Error(gains, difference);
    double damping = kFirstDamping;
    for (int step = 0; step < kSteps; ++step) {
      const Slopes slopes = SlopesAt(problem_, gains);
      bool taken = false;
      for (int attempt = 0; attempt < kDampingAttempts && !taken; ++attempt) {
        std::vector<double> trial = gains;
        const std::vector<double> change = BoxedStep(slopes, difference, gains, damping);
        for (std::size_t i = 0; i < trial.size(); ++i) trial[i] += change[i];
        std::vector<double> trialDifference = problem_.Difference(trial);
        const double trialError = Error(trial, trialDifference);
        if (trialError < error) {
          const bool settled = error - trialError < kSettled * error;
          gains.swap(trial);
          difference.swap(trialDifference);
          error = trialError;
          damping = std::max(damping / 3, kLeastDamping);
          taken = true;
          if (settled) return gains;
        } else {
          damping *= 5;
        }
      }
      if (!taken) break;
    }
    return gains;
  }

 private:
  double Error(const std::vector<double>& gains, const std::vector<double>& difference) const {
    double pull = 0;
    for (const double g : gains) pull += smoothing_ * g * g;
    return LevelScore(grid_, SumsOf(grid_, difference)) + pull;
  }

  // A damped step that keeps every band within the range and the level within the gain's:
  // what the step would push past its limit is held there and the rest solved again.
  std::vector<double> BoxedStep(const Slopes& slopes, const std::vector<double>& difference,
                                const std::vector<double>& gains, double damping) const {
    const std::size_t n = gains.size();
    const double limit = problem_.limit;
    std::vector<bool> held(n, false);
    std::optional<double> heldLevel;
    std::vector<double> change(n, 0.0);
    for (std::size_t round = 0; round <= n + 1; ++round) {
      std::vector<double> rest = difference;
      for (std::size_t k = 0; k < rest.size(); ++k) {
        for (std::size_t i = 0; i < n; ++i) {
          if (held[i]) rest[k] += slopes[i][k] * change[i];
        }
        if (heldLevel) rest[k] += *heldLevel;
      }
      const Solved solved = Step(slopes, rest, gains, held, heldLevel.has_value(), damping);
      bool clamped = false;
      for (std::size_t i = 0; i < n; ++i) {
        if (held[i] || std::fabs(gains[i] + solved.change[i]) <= limit) continue;
        change[i] = std::clamp(gains[i] + solved.change[i], -limit, limit) - gains[i];
        held[i] = true;
        clamped = true;
      }
      if (!heldLevel &&
          (solved.level < LowestGainLevelDb() || solved.level > HighestGainLevelDb())) {
        heldLevel = std::clamp(solved.level, LowestGainLevelDb(), HighestGainLevelDb());
        clamped = true;
      }
      if (!clamped) {
        for (std::size_t i = 0; i < n; ++i) {
          if (!held[i]) change[i] = solved.change[i];
        }
        break;
      }
    }
    return change;
  }

  struct Solved {
    std::vector<double> change;
    double level = 0;
  };

  // The damped least-squares step of the bands not held, and the level unless it is held.
  Solved Step(const Slopes& slopes, const std::vector<double>& difference,
              const std::vector<double>& gains, const std::vector<bool>& held, bool levelHeld,
              double damping) const {
    std::vector<std::size_t> free;
    for (std::size_t i = 0; i < gains.size(); ++i) {
      if (!held[i]) free.push_back(i);
    }
    const std::size_t m = free.size() + (levelHeld ? 0 : 1);  // the level comes last
    SquareMatrix normal(m);
    std::vector<double> rhs(m, 0.0);
    std::vector<double> column(m);
    for (std::size_t k = 0; k < difference.size(); ++k) {
      for (std::size_t a = 0; a < free.size(); ++a) column[a] = slopes[free[a]][k];
      if (!levelHeld) column[m - 1] = 1;
      const double w = grid_.weight[k];
      for (std::size_t a = 0; a < m; ++a) {
        const double wa = w * column[a];
        rhs[a] -= wa * difference[k];
        for (std::size_t b = a; b < m; ++b) normal(a, b) += wa * column[b];
      }
    }
    for (std::size_t a = 0; a < free.size(); ++a) {
      normal(a, a) = normal(a, a) * (1 + damping) + smoothing_;
      rhs[a] -= smoothing_ * gains[free[a]];
    }
    for (std::size_t a = 0; a < m; ++a) {
      for (std::size_t b = 0; b < a; ++b) normal(a, b) = normal(b, a);
    }
    const std::vector<double> solution = SolveLinearSystem(normal, rhs);
    Solved solved{std::vector<double>(gains.size(), 0.0), levelHeld ? 0 : solution[m - 1]};
    for (std::size_t a = 0; a < free.size(); ++a) solved.change[free[a]] = solution[a];
    return solved;
  }

  const BandFitProblem& problem_;
  const FitGrid& grid_;
  double smoothing_ = 0;
};

}  // namespace

std::vector<double> FitContinuousGains(const BandFitProblem& problem) {
  return Descent(problem).Run();
}

std::vector<int> NearestPositions(const BandFitProblem& problem, const std::vector<double>& gains) {
  const std::size_t n = gains.size();
  const FitGrid& grid = *problem.grid;
  const Slopes slopes = SlopesAt(problem, gains);
  // The fit's measure of a change of the gains with the level taken out: the weighted
  // products of the slopes less their weighted means.
  std::vector<double> mean(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < grid.hz.size(); ++k) mean[i] += grid.weight[k] * slopes[i][k];
    mean[i] /= grid.totalWeight;
  }
  SquareMatrix measure(n);
  for (std::size_t a = 0; a < n; ++a) {
    for (std::size_t b = a; b < n; ++b) {
      double sum = 0;
      for (std::size_t k = 0; k < grid.hz.size(); ++k) {
        sum += grid.weight[k] * (slopes[a][k] - mean[a]) * (slopes[b][k] - mean[b]);
      }
      measure(a, b) = measure(b, a) = sum;
    }
  }
  const double limit = problem.limit;
  std::vector<double> estimate = gains;
  std::vector<bool> placed(n, false);
  for (std::size_t turn = 0; turn < n; ++turn) {
    std::size_t pick = 0;
    double nearest = 1;
    for (std::size_t i = 0; i < n; ++i) {
      const double off = std::fabs(estimate[i] - std::round(estimate[i]));
      if (!placed[i] && off <= nearest) {
        nearest = off;
        pick = i;
      }
    }
    placed[pick] = true;
    estimate[pick] = std::clamp(std::round(estimate[pick]), -limit, limit);
    // The others given every band placed: measure_ff d_f = -measure_fp d_p.
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < n; ++i) {
      if (!placed[i]) open.push_back(i);
    }
    if (open.empty()) break;
    SquareMatrix a(open.size());
    std::vector<double> b(open.size(), 0.0);
    for (std::size_t r = 0; r < open.size(); ++r) {
      for (std::size_t c = 0; c < open.size(); ++c) a(r, c) = measure(open[r], open[c]);
      for (std::size_t p = 0; p < n; ++p) {
        if (placed[p]) b[r] -= measure(open[r], p) * (estimate[p] - gains[p]);
      }
    }
    const std::vector<double> d = SolveLinearSystem(a, b);
    for (std::size_t r = 0; r < open.size(); ++r) estimate[open[r]] = gains[open[r]] + d[r];
  }
  // A band's position is its gain inverted.
  std::vector<int> positions(n);
  for (std::size_t i = 0; i < n; ++i) {
    positions[i] =
        std::clamp(static_cast<int>(std::lround(-estimate[i])), -problem.limit, problem.limit);
  }
  return positions;
}

}  // namespace veq
