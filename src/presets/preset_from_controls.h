#pragma once

#include "core/control_positions.h"
#include "core/equalizer_state.h"
#include "presets/preset_file_location.h"
#include "presets/preset_store.h"

namespace veq {

// Saves `controls` as preset `number` (1 to 6) exactly as the window would: its controls set
// to them (the range first, which puts every band at 0, the band positions last) and then
// "Save Preset" with that preset selected. The preset file is replaced whole, so a failure
// leaves it as it was, and its other presets are kept.
// The settings the window holds after start-up and its controls set to `controls` as
// SaveControlsAsPreset sets them: what a render with the preset saved from them runs.
EqualizerState ControlsState(const ControlPositions& controls);

PresetSaveResult SaveControlsAsPreset(int number, const ControlPositions& controls,
                                      const PresetFileLocation& presetFile);

}  // namespace veq
