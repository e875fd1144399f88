#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "presets/preset_file_location.h"
#include "presets/preset_value.h"

namespace veq {

// Section of preset `number` in the preset file: "Preset#" and the number.
std::string PresetSection(int number);

// The stored value of preset `number`, read from the file presets are read from
// (PresetReadPath); "1" when the file, the section or the key is missing.
std::string ReadPresetText(int number, const std::string& path, const std::string& startingFile);

// What a save did with the preset file.
struct PresetSaveResult {
  bool saved = false;
  std::string reason;  // when not saved, in a few words: "disk full", "read-only file", ...
  std::string file;    // the file saved to, or the one that stood in the way
};

// Stores `settings` as preset `number` (1 to 6) in the preset file, starting from the file
// that presets are read from (PresetReadPath). The whole file is replaced in one step, so a
// file that cannot be written, or read in full first, is left as it was.
PresetSaveResult SavePresetSettings(int number, const PresetSettings& settings,
                                    const PresetFileLocation& presetFile);

}  // namespace veq
