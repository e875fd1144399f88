#include "core/tool_item.h"

#include "core/number_text.h"

namespace veq {

ToolItem MakeToolItem(const std::optional<EqChain>& chain, double masterGain, int sampleRate) {
  ToolItem item;
  item.masterGain = masterGain;
  if (chain) item.filters = ToolFilters(*chain, sampleRate);
  return item;
}

std::string VolumeText(double masterGain) {
  return ShortestDecimal(masterGain);
}

std::string ToolItemText(const ToolItem& item) {
  std::string text = "volume=";
  text += VolumeText(item.masterGain);
  if (!item.filters.empty()) {
    text += ',';
    text += FiltersText(item.filters);
  }
  return text;
}

bool SameForTools(const ToolItem& a, const ToolItem& b) {
  if (VolumeText(a.masterGain) != VolumeText(b.masterGain)) return false;
  if (a.filters.size() != b.filters.size()) return false;
  for (std::size_t i = 0; i < a.filters.size(); ++i) {
    const EqFilter& one = a.filters[i];
    const EqFilter& other = b.filters[i];
    if (one.band != other.band || one.width != other.width || GainText(one) != GainText(other)) {
      return false;
    }
  }
  return true;
}

std::optional<std::vector<std::string>> LiveCommands(const ToolItem& playing,
                                                     const ToolItem& wanted, int leadingFilters) {
  if (playing.filters.size() != wanted.filters.size()) return std::nullopt;
  std::vector<std::string> commands;
  // The values are compared as the tools were given them: a band at "0" that now reads "-0"
  // is sent too.
  const std::string volume = VolumeText(wanted.masterGain);
  if (VolumeText(playing.masterGain) != volume) {
    commands.push_back("Parsed_volume_" + std::to_string(leadingFilters) + " volume " + volume);
  }
  for (std::size_t i = 0; i < playing.filters.size(); ++i) {
    const EqFilter& now = playing.filters[i];
    const EqFilter& next = wanted.filters[i];
    if (now.band != next.band) return std::nullopt;
    const std::string instance =
        "Parsed_equalizer_" + std::to_string(leadingFilters + 1 + static_cast<int>(i));
    if (now.width != next.width) {
      commands.push_back(instance + " width " + std::to_string(next.width));
    }
    const std::string gain = GainText(next);
    if (GainText(now) != gain) commands.push_back(instance + " g " + gain);
  }
  return commands;
}

}  // namespace veq
