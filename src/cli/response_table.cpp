#include "cli/response_table.h"

#include <cmath>
#include <cstdio>

#include "core/band_table.h"
#include "core/number_text.h"

namespace veq {

namespace {

constexpr double kLowestHz = 10;
constexpr double kTopOfNyquist = 0.999;

// "19 Hz", "31.5 Hz", "1.25 kHz", "20 kHz".
std::string FrequencyText(double hz) {
  return hz < 1000 ? ShortestDecimal(hz) + " Hz" : ShortestDecimal(hz / 1000) + " kHz";
}

std::string FilterName(const PeakingFilter& filter) {
  if (filter.band == kLowCutBand) return "the low-cut filter";
  return "the " + FrequencyText(filter.frequencyHz) + " band's filter";
}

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

std::string DescribeInvalidChain(const ChainModel& chain, int sampleRate) {
  const auto invalid = FirstInvalidFilter(chain, sampleRate);
  if (!invalid) return {};
  const PeakingFilter& filter = chain.filters[*invalid];
  return FilterName(filter) + " is invalid at " + std::to_string(sampleRate) +
         " Hz with bandwidth " + ShortestDecimal(filter.widthOctaves) +
         ": its coefficients overflow, so ffmpeg would put out nothing but NaN samples; a "
         "smaller bandwidth or a higher rate avoids it";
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
