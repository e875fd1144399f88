#pragma once

#include <cstddef>
#include <vector>

namespace veq {

// A square matrix of doubles, row by row.
class SquareMatrix {
 public:
  explicit SquareMatrix(std::size_t size) : size_(size), cells_(size * size, 0.0) {}

  std::size_t Size() const { return size_; }
  double& operator()(std::size_t row, std::size_t column) { return cells_[row * size_ + column]; }
  double operator()(std::size_t row, std::size_t column) const {
    return cells_[row * size_ + column];
  }

 private:
  std::size_t size_;
  std::vector<double> cells_;
};

// The x with a x = b, by Gaussian elimination with partial pivoting. The unknowns a singular
// system does not determine come back as 0.
std::vector<double> SolveLinearSystem(SquareMatrix a, std::vector<double> b);

}  // namespace veq
