#pragma once

#include <string>

namespace veq {

// The -af item of a command-line render with preset `number` (1 to 6): "volume=", the master
// gain, and "," with the EQ string unless it is empty, taken from SelectedPresetState. It is
// the item the window's "Save As" runs right after start-up and a click on that preset.
std::string RenderFilterForPreset(int number, const std::string& presetFilePath);

}  // namespace veq
