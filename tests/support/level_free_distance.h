#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace veq::test {

// How far two curves lie apart once the mean of their differences is taken away: the root
// mean square and the largest of what is left, in dB.
struct Distance {
  double rms = 0;
  double largest = 0;
};

inline Distance LevelFreeDistance(const std::vector<double>& differences) {
  double mean = 0;
  for (const double d : differences) mean += d / static_cast<double>(differences.size());
  Distance distance;
  for (const double d : differences) {
    distance.rms += (d - mean) * (d - mean) / static_cast<double>(differences.size());
    distance.largest = std::max(distance.largest, std::fabs(d - mean));
  }
  distance.rms = std::sqrt(distance.rms);
  return distance;
}

}  // namespace veq::test
