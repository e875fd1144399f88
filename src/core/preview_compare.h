#pragma once

#include <optional>

#include "core/eq_chain.h"
#include "core/tool_item.h"

namespace veq {

// How the preview is heard besides the settings themselves: as the settings give it, with
// the equalizer bypassed, or loudness matched. Neither changes the settings, the EQ string or
// the render; only the values the player is handed.
enum class PreviewCompare { kOff, kBypassed, kLevelMatched };

// What the player is handed of the equalizer: its volume and the chain's filters, less those
// left out at the rate.
struct PreviewValues {
  ToolItem item;
  // The volume correction of a loudness-matched preview, in dB.
  std::optional<double> correctionDb;
};

// The values the preview hears of the settings' chain and master gain in the mode, at the rate
// the tools run the chain:
// - off: the master gain and the chain as the settings give them now;
// - bypassed: volume 1 and the same chain with every band's gain 0, so that only values
//   change and the running player takes the switch as live commands (the low cut, a filter
//   and not a value, stays as chosen);
// - loudness matched: the chain, the master gain corrected by LevelMatchCorrectionDb.
PreviewValues PreviewValuesFor(const EqChain& chain, double masterGain, PreviewCompare mode,
                               int sampleRate);

}  // namespace veq
