#pragma once

#include <string>

#include "core/equalizer_state.h"
#include "core/response_model.h"
#include "presets/preset_file_location.h"

namespace veq {

// Why the presets cannot be read: the file read and the system's words, as
// "/path/AppPresets.ini: Is a directory". Empty when the file was read or is missing.
std::string PresetFileProblem(const PresetFileLocation& presetFile);

// Whether preset `number` is saved in the preset file: its section holds the "Frequency" key
// (an empty value counts as saved). A missing file or section is not.
bool PresetIsSaved(int number, const PresetFileLocation& presetFile);

// The settings the window holds after start-up and a click on preset option `number` (1 to
// 6), SelectPreset driving an equalizer model: the same EQ string (empty when the load moved
// no band and no bandwidth) and master gain. A preset that is not saved gives the fallback the
// window applies. For 0 the flattening glide that would follow is not run.
EqualizerState SelectedPresetState(int number, const PresetFileLocation& presetFile);

// The chain as the tools run it (the built chain and the master gain) after the same click;
// no filter while the load built nothing.
ChainModel SelectedPresetChain(int number, const PresetFileLocation& presetFile);

}  // namespace veq
