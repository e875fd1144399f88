#include "core/linear_system.h"

#include <cmath>
#include <utility>

namespace veq {

namespace {

// A pivot this small against the largest entry of its column counts as 0.
constexpr double kSingular = 1e-13;

}  // namespace

std::vector<double> SolveLinearSystem(SquareMatrix a, std::vector<double> b) {
  const std::size_t n = b.size();
  double largest = 0;
  for (std::size_t r = 0; r < n; ++r) {
    for (std::size_t c = 0; c < n; ++c) largest = std::fmax(largest, std::fabs(a(r, c)));
  }
  const double tiny = kSingular * largest;
  std::vector<bool> determined(n, false);
  for (std::size_t col = 0; col < n; ++col) {
    std::size_t pivot = col;
    for (std::size_t row = col + 1; row < n; ++row) {
      if (std::fabs(a(row, col)) > std::fabs(a(pivot, col))) pivot = row;
    }
    if (pivot != col) {
      for (std::size_t c = 0; c < n; ++c) std::swap(a(col, c), a(pivot, c));
      std::swap(b[col], b[pivot]);
    }
    if (!(std::fabs(a(col, col)) > tiny)) continue;
    determined[col] = true;
    for (std::size_t row = col + 1; row < n; ++row) {
      const double factor = a(row, col) / a(col, col);
      if (factor == 0) continue;
      for (std::size_t c = col; c < n; ++c) a(row, c) -= factor * a(col, c);
      b[row] -= factor * b[col];
    }
  }
  std::vector<double> x(n, 0.0);
  for (std::size_t col = n; col-- > 0;) {
    if (!determined[col]) continue;
    double sum = b[col];
    for (std::size_t c = col + 1; c < n; ++c) sum -= a(col, c) * x[c];
    x[col] = sum / a(col, col);
  }
  return x;
}

}  // namespace veq
