#include "ui/output_warning.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "core/left_out_filters.h"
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

// The long form of the left-out note, or empty text when nothing is left out.
std::string LeftOutDetail(const ChainModel& chain, int sampleRate) {
  const std::vector<std::size_t> leftOut = LeftOutFilters(chain, sampleRate);
  if (leftOut.empty()) return {};
  std::string names;
  for (std::size_t i = 0; i < leftOut.size(); ++i) {
    if (i > 0) names += i + 1 == leftOut.size() ? " and " : ", ";
    names += FilterName(chain.filters[leftOut[i]]);
  }
  const bool one = leftOut.size() == 1;
  const std::string it = one ? "it" : "them";
  return "The " + names + (one ? " band's filter" : " bands' filters") + " cannot run at " +
         std::to_string(sampleRate) + " Hz and would turn the whole output into silence or " +
         "full-scale DC, so Preview and Save As leave " + it + " out; the EQ string keeps " + it +
         ".";
}

}  // namespace

double ScaleLimitDb(std::int16_t rangeMode) {
  return rangeMode != 0 ? 6 : 12;
}

std::optional<OutputWarning> CheckOutput(const ChainModel& chain, double sampleRate,
                                         std::int16_t rangeMode) {
  const int rate = static_cast<int>(std::lround(sampleRate));
  const std::string leftOut = LeftOutDetail(chain, rate);
  const double limit = ScaleLimitDb(rangeMode);
  const double peak = PeakMagnitudeDb(PrepareChainMagnitude(chain, sampleRate));
  if (peak >= limit + kShownMarginDb) {
    const std::string shown = Format("%+.1f", peak);
    const std::string top = Format("%+.0f", limit);
    return OutputWarning{
        "Warning: peak " + shown + "db > " + top + "db",
        "Warning: the output peaks at " + shown + " db (master gain included), above the " + top +
            " db top of the scale; it may clip." + (leftOut.empty() ? "" : " " + leftOut)};
  }
  if (leftOut.empty()) return std::nullopt;
  return OutputWarning{LeftOutNote(chain, rate), leftOut};
}

}  // namespace veq
