#pragma once

#include "core/equalizer_model.h"
#include "presets/preset_file_location.h"
#include "presets/preset_store.h"

namespace veq {

// A click on preset option Option1(number), 0 ("No Preset") to 6, on the equalizer model:
// the preset is chosen and loaded as one intent, so the EQ string is rebuilt once and the
// observer told once.
void SelectPreset(EqualizerModel& model, const PresetFileLocation& presetFile, int number);

// Reads preset `number` from the preset file and drives the model to it as the stored format's
// reader always did: the range first (its change puts every band at 0), then the low cut, the
// bandwidth, the gain and the gain's handling, the band positions last so that they stay, and
// the read-out. A preset never saved reads as "1"; an empty value applies nothing but the
// read-out.
void LoadPreset(EqualizerModel& model, const PresetFileLocation& presetFile, int number);

// "Save Preset": the model's band positions, low cut, range, bandwidth and master gain stored
// as its current preset (SavePresetSettings); no setting changes. Nothing is done, and nothing
// is returned, while no preset is chosen.
std::optional<PresetSaveResult> SavePreset(const EqualizerModel& model,
                                           const PresetFileLocation& presetFile);

}  // namespace veq
