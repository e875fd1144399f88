#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/equalizer_state.h"
#include "presets/preset_file_location.h"
#include "presets/preset_value.h"
#include "presets/preset_window.h"

namespace veq {

// Section of preset `number` in the preset file: "Preset#" and the number.
std::string PresetSection(int number);

// The stored value of preset `number`, read from the file presets are read from
// (PresetReadPath); "1" when the file, the section or the key is missing.
std::string ReadPresetText(int number, const std::string& path, const std::string& startingFile);

// Click of preset option Option1(index), 0 ("No Preset") to 6: restarts the glide's
// tick count and selects the preset.
void Option1_Click(EqualizerState& state, PresetWindow& window, std::int16_t& glideTicks,
                   int index);

// Makes `number` the current preset and loads it; 0 also starts the flattening glide.
void SelectPreset(EqualizerState& state, PresetWindow& window, int number);

// Reads preset `number` from the preset file and drives the controls to it. A preset
// that was never saved reads as "1".
void LoadPreset(EqualizerState& state, PresetWindow& window, int number);

// What a save did with the preset file.
struct PresetSaveResult {
  bool saved = false;
  std::string reason;  // when not saved, in a few words: "disk full", "read-only file", ...
  std::string file;    // the file saved to, or the one that stood in the way
};

// Stores the current settings under the current preset, in PresetFilePath, starting from
// the file that presets are read from (PresetReadPath). Changes no setting. The whole file
// is replaced in one step, so a file that cannot be written, or read in full first, is
// left as it was. Nothing is done, and nothing is returned, when the preset is 0.
std::optional<PresetSaveResult> SavePreset(const EqualizerState& state, const PresetWindow& window);

// Stores `settings` as preset `number` (1 to 6) in the preset file, as SavePreset does.
PresetSaveResult SavePresetSettings(int number, const PresetSettings& settings,
                                    const PresetFileLocation& presetFile);

}  // namespace veq
