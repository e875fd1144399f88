// Fuzzes the reader of other equalizers' curves: any text is read or refused with a line and
// a reason, and every curve it reads has a finite response at every rate.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/target_reader.h"
#include "fuzz/fuzz_check.h"

namespace {

using veq::fuzz::Require;

int LineCount(std::string_view text) {
  int lines = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
      ++lines;
    }
  }
  return lines + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const veq::TargetRead read = veq::ReadTarget(text);
  Require(read.target.has_value() != read.refusal.has_value(), "read or refused, never both");
  if (read.refusal) {
    Require(read.refusal->line >= 0 && read.refusal->line <= LineCount(text),
            "a refusal names a line of the text");
    Require(!read.refusal->reason.empty(), "a refusal says why");
    Require(!veq::DescribeRefusal(*read.refusal).empty(), "a refusal can be told");
    return 0;
  }
  const veq::TargetCurve& target = *read.target;
  Require(!target.filters.empty() || !target.graphicEqs.empty(), "a curve shapes something");
  for (const auto& points : target.graphicEqs) {
    Require(!points.empty(), "a graphic curve has points");
    for (std::size_t i = 1; i < points.size(); ++i) {
      Require(points[i].hz > points[i - 1].hz, "a graphic curve's frequencies rise");
    }
  }
  for (const veq::TargetFilter& filter : target.filters) {
    Require(filter.centreHz > 0 && std::isfinite(filter.centreHz), "a filter has a place");
    Require(filter.q > 0 || filter.bandwidthOctaves > 0, "a filter has a width");
  }
  for (const double rate : {8000.0, 44100.0, 192000.0}) {
    for (const double hz : {20.0, 1000.0, 3999.0, 16000.0}) {
      Require(std::isfinite(veq::TargetDb(target, hz, rate)), "a curve's response is finite");
    }
  }
  return 0;
}
