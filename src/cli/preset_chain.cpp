#include "cli/preset_chain.h"

#include <algorithm>
#include <iterator>

#include "jobs/tool_lines.h"
#include "presets/preset_lookup.h"

namespace veq {

std::string RenderFilterForPreset(int number, const std::string& presetFilePath) {
  const EqualizerState state = SelectedPresetState(number, presetFilePath);
  // The item as the render line carries it, so the two can never drift apart.
  const ToolLine line = RenderLine("", "source", state.MasterGain, state.EqString, "output");
  const auto af = std::find(line.items.begin(), line.items.end(), "-af");
  return af != line.items.end() && std::next(af) != line.items.end() ? *std::next(af)
                                                                     : std::string();
}

}  // namespace veq
