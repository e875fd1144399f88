#include <cmath>
#include <cstdio>

#include "core/settings_export.h"

namespace veq {

namespace {

constexpr int kPoints = 127;
constexpr double kLowestHz = 20;
constexpr double kHighestHz = 20000;
// Above half the rate the chain has no response; the curve holds the one just below it.
constexpr double kTopOfNyquist = 0.999;

}  // namespace

std::string GraphicEqLine(const ChainModel& chain, int sampleRate) {
  std::string line = "GraphicEQ:";
  const double top = kTopOfNyquist * sampleRate / 2;
  for (int i = 0; i < kPoints; ++i) {
    const double hz =
        std::round(kLowestHz * std::pow(kHighestHz / kLowestHz, double(i) / (kPoints - 1)));
    double db = ResponseDb(chain, std::fmin(hz, top), sampleRate);
    if (std::fabs(db) < 0.005) db = 0;  // no "-0.00"
    char point[48];
    std::snprintf(point, sizeof point, "%s %.0f %.2f", i == 0 ? "" : ";", hz, db);
    line += point;
  }
  return line + "\n";
}

}  // namespace veq
