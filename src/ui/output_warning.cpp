#include "ui/output_warning.h"

#include <cmath>
#include <cstdio>

#include "core/band_table.h"
#include "ui/chain_magnitude.h"

namespace veq {
namespace {

// Half the shown decimal: a peak of +12.04 shows as +12.0 and is not above +12.
constexpr double kShownMarginDb = 0.05;

std::string Format(const char* pattern, double value) {
  char text[32];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

std::string FilterName(const PeakingFilter& filter) {
  if (filter.band < 0 || filter.band >= kBandCount) return "low cut";
  return std::string(BandTable[filter.band].label);
}

}  // namespace

double ScaleLimitDb(std::int16_t rangeMode) {
  return rangeMode != 0 ? 6 : 12;
}

std::optional<OutputWarning> CheckOutput(const ChainModel& chain, double sampleRate,
                                         std::int16_t rangeMode) {
  const std::string rate = Format("%.0f", sampleRate);
  if (const std::optional<std::size_t> invalid = FirstInvalidFilter(chain, sampleRate)) {
    const PeakingFilter& filter = chain.filters[*invalid];
    const std::string name = FilterName(filter);
    return OutputWarning{"Warning: " + name + " invalid at " + rate + "Hz",
                         "Warning: the " + name + " filter cannot run at " + rate +
                             " Hz with bandwidth " + Format("%.0f", filter.widthOctaves) +
                             "; the output would not be sound."};
  }
  const double limit = ScaleLimitDb(rangeMode);
  const double peak = PeakMagnitudeDb(PrepareChainMagnitude(chain, sampleRate));
  if (!(peak >= limit + kShownMarginDb)) return std::nullopt;
  const std::string shown = Format("%+.1f", peak);
  const std::string top = Format("%+.0f", limit);
  return OutputWarning{"Warning: peak " + shown + "db > " + top + "db",
                       "Warning: the output peaks at " + shown +
                           " db (master gain included), above the " + top +
                           " db top of the scale; it may clip."};
}

}  // namespace veq
