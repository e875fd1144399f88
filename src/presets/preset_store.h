#pragma once

#include <cstdint>
#include <string>

#include "core/equalizer_state.h"
#include "presets/preset_window.h"

namespace veq {

// Section of preset `number` in the preset file: "Preset#" and the number.
std::string PresetSection(int number);

// Click of preset option Option1(index), 0 ("No Preset") to 6: restarts the glide's
// tick count and selects the preset.
void Option1_Click(EqualizerState& state, PresetWindow& window, std::int16_t& glideTicks,
                   int index);

// Makes `number` the current preset and loads it; 0 also starts the flattening glide.
void SelectPreset(EqualizerState& state, PresetWindow& window, int number);

// Reads preset `number` from the preset file and drives the controls to it. A preset
// that was never saved reads as "1".
void LoadPreset(EqualizerState& state, PresetWindow& window, int number);

// Stores the current settings under the current preset; nothing when it is 0. Changes
// no setting. A file that cannot be written is left as it was.
void SavePreset(const EqualizerState& state, const PresetWindow& window);

}  // namespace veq
