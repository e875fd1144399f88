#include "core/position_search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace veq {

namespace {

// A change of up to three bands' positions.
struct Move {
  std::size_t count = 0;
  std::array<std::size_t, 3> band{};
  std::array<int, 3> step{};
};

std::vector<Move> Moves(std::size_t bands) {
  std::vector<Move> moves;
  for (std::size_t i = 0; i < bands; ++i) {
    for (const int d : {1, -1, 2, -2}) moves.push_back({1, {i, 0, 0}, {d, 0, 0}});
    for (std::size_t j = i + 1; j < std::min(bands, i + 4); ++j) {
      for (const int di : {1, -1}) {
        for (const int dj : {1, -1}) moves.push_back({2, {i, j, 0}, {di, dj, 0}});
      }
    }
    if (i + 2 < bands) {
      for (int signs = 0; signs < 8; ++signs) {
        moves.push_back(
            {3, {i, i + 1, i + 2}, {signs & 1 ? 1 : -1, signs & 2 ? 1 : -1, signs & 4 ? 1 : -1}});
      }
    }
  }
  return moves;
}

class Search {
 public:
  Search(const BandFitProblem& problem, const std::vector<int>& positions)
      : problem_(problem), grid_(*problem.grid), positions_(positions) {
    // What each band does at every whole position. A peaking biquad's boost and cut by the
    // same gain are each other's inverse, so a cut's row is the boost's negated.
    const int limit = problem.limit;
    tables_.resize(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
      tables_[i].resize(2 * limit + 1);
      tables_[i][limit].assign(grid_.hz.size(), 0.0);
      for (int p = 1; p <= limit; ++p) {
        tables_[i][limit - p] = problem.BandDb(i, p);  // position -p raises the band by p dB
        tables_[i][limit + p] = tables_[i][limit - p];
        for (double& d : tables_[i][limit + p]) d = -d;
      }
    }
    difference_.assign(grid_.hz.size(), 0.0);
    for (std::size_t k = 0; k < difference_.size(); ++k) {
      difference_[k] = problem.fixedDb[k] - problem.targetDb[k];
    }
    for (std::size_t i = 0; i < positions_.size(); ++i) {
      const std::vector<double>& db = Table(i, positions_[i]);
      for (std::size_t k = 0; k < db.size(); ++k) difference_[k] += db[k];
    }
    sums_ = SumsOf(grid_, difference_);
  }

  // Takes every move that lowers the score until none does.
  double Descend() {
    const std::vector<Move> moves = Moves(positions_.size());
    std::vector<double> delta(grid_.hz.size());
    bool improved = true;
    while (improved) {
      improved = false;
      for (const Move& move : moves) {
        if (!Fits(move)) continue;
        Delta(move, delta);
        const ScoreSums moved = Moved(delta);
        if (Better(moved)) {
          Apply(move, delta, moved);
          improved = true;
        }
      }
    }
    return LevelScore(grid_, sums_);
  }

  const std::vector<int>& Positions() const { return positions_; }

 private:
  const std::vector<double>& Table(std::size_t band, int position) const {
    return tables_[band][problem_.limit + position];
  }

  bool Fits(const Move& move) const {
    for (std::size_t m = 0; m < move.count; ++m) {
      if (std::abs(positions_[move.band[m]] + move.step[m]) > problem_.limit) return false;
    }
    return true;
  }

  // What the move does to the chain's response, point by point.
  void Delta(const Move& move, std::vector<double>& delta) const {
    std::fill(delta.begin(), delta.end(), 0.0);
    for (std::size_t m = 0; m < move.count; ++m) {
      const int from = positions_[move.band[m]];
      const std::vector<double>& before = Table(move.band[m], from);
      const std::vector<double>& after = Table(move.band[m], from + move.step[m]);
      for (std::size_t k = 0; k < delta.size(); ++k) delta[k] += after[k] - before[k];
    }
  }

  ScoreSums Moved(const std::vector<double>& delta) const {
    ScoreSums moved = sums_;
    for (std::size_t k = 0; k < delta.size(); ++k) {
      const double w = grid_.weight[k];
      moved.first += w * delta[k];
      moved.second += w * delta[k] * (2 * difference_[k] + delta[k]);
    }
    return moved;
  }

  // Lower by more than the rounding of the sums it comes from, so that no pair of moves can
  // undo each other for ever.
  bool Better(const ScoreSums& moved) const {
    return LevelScore(grid_, moved) <
           LevelScore(grid_, sums_) - 1e-9 * (1 + std::fabs(sums_.second));
  }

  void Apply(const Move& move, const std::vector<double>& delta, const ScoreSums& moved) {
    for (std::size_t k = 0; k < delta.size(); ++k) difference_[k] += delta[k];
    for (std::size_t m = 0; m < move.count; ++m) positions_[move.band[m]] += move.step[m];
    sums_ = moved;
  }

  const BandFitProblem& problem_;
  const FitGrid& grid_;
  std::vector<int> positions_;
  std::vector<std::vector<std::vector<double>>> tables_;  // [band][limit + position][point]
  std::vector<double> difference_;
  ScoreSums sums_;
};

}  // namespace

double SettlePositions(const BandFitProblem& problem, std::vector<int>& positions) {
  Search search(problem, positions);
  const double score = search.Descend();
  positions = search.Positions();
  return score;
}

}  // namespace veq
