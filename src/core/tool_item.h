#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/eq_chain.h"

namespace veq {

// What ffplay and ffmpeg are given of the equalizer at a sample rate: the volume filter with
// the master gain, then the chain's filters less those left out at the rate. Before the EQ
// string is first built there are no filters.
struct ToolItem {
  double masterGain = 1;
  std::vector<EqFilter> filters;

  friend bool operator==(const ToolItem&, const ToolItem&) = default;
};

ToolItem MakeToolItem(const std::optional<EqChain>& chain, double masterGain, int sampleRate);

// The master gain as the volume filter takes it: "1", "1.2", "0.4", "-0.6".
std::string VolumeText(double masterGain);

// "volume=1.2,equalizer=f=19:...": the item's text, the volume filter alone when there are
// no filters.
std::string ToolItemText(const ToolItem& item);

// Whether the tools are given the same of both: the same filters, with the same texts of
// their values (a band never updated at 0 and one set back to 0 differ, "0" and "-0").
bool SameForTools(const ToolItem& a, const ToolItem& b);

// The commands that turn the running item `playing` into `wanted`, one per value that
// differs, in the item's order: "Parsed_volume_2 volume 1.4", "Parsed_equalizer_21 width 3",
// "Parsed_equalizer_21 g 12". The tools name a filter after its place in the whole -af item,
// so `leadingFilters` is the number of filters in front of the volume filter. Nothing when
// the two differ in more than such values (a filter added, left out or in another place, the
// low cut switched): the chain must then be set up anew.
std::optional<std::vector<std::string>> LiveCommands(const ToolItem& playing,
                                                     const ToolItem& wanted, int leadingFilters);

}  // namespace veq
