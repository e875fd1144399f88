#include "core/left_out_filters.h"

#include <cstddef>
#include <vector>

#include "core/band_table.h"

namespace veq {

std::string FilterName(const PeakingFilter& filter) {
  if (filter.band < 0 || filter.band >= kBandCount) return "low cut";
  return std::string(BandTable[filter.band].label);
}

std::string LeftOutNote(const ChainModel& chain, int sampleRate) {
  const std::vector<std::size_t> leftOut = LeftOutFilters(chain, sampleRate);
  if (leftOut.empty()) return {};
  std::string names;
  for (const std::size_t position : leftOut) {
    if (!names.empty()) names += ", ";
    names += FilterName(chain.filters[position]);
  }
  // One name says "band"; a list stays short enough for the status strip without it.
  return names + (leftOut.size() == 1 ? " band" : "") + " left out at " +
         std::to_string(sampleRate) + "Hz";
}

}  // namespace veq
