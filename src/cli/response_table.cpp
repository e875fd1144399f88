#include "cli/response_table.h"

#include <cmath>
#include <cstdio>

namespace veq {

namespace {

constexpr double kLowestHz = 10;
constexpr double kTopOfNyquist = 0.999;

}  // namespace

std::vector<double> ResponseFrequencies(double sampleRate) {
  const double top = kTopOfNyquist * sampleRate / 2;
  const double span = std::log(top / kLowestHz);
  std::vector<double> frequencies;
  frequencies.reserve(kResponsePoints);
  for (int i = 0; i < kResponsePoints; ++i) {
    frequencies.push_back(kLowestHz * std::exp(span * i / (kResponsePoints - 1)));
  }
  return frequencies;
}

void WriteResponseCsv(const ChainModel& chain, int sampleRate, std::ostream& out) {
  out << "frequency_hz,gain_db\n";
  char row[64];
  for (const double hz : ResponseFrequencies(sampleRate)) {
    std::snprintf(row, sizeof row, "%.3f,%.4f\n", hz, ResponseDb(chain, hz, sampleRate));
    out << row;
  }
}

}  // namespace veq
