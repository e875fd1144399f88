#include "presets/preset_lookup.h"

#include "presets/headless_equalizer.h"
#include "presets/preset_store.h"
#include "presets/profile_file.h"

namespace veq {

bool PresetIsSaved(int number, const std::string& presetFilePath) {
  // A value is one line of the file, so a line break can only come back as the fallback.
  constexpr const char* kAbsent = "\n";
  return ReadProfileString(PresetSection(number), "Frequency", kAbsent, presetFilePath) != kAbsent;
}

EqualizerState SelectedPresetState(int number, const std::string& presetFilePath) {
  HeadlessEqualizer equalizer(presetFilePath);
  SelectPreset(equalizer.State(), equalizer, number);
  return equalizer.State();
}

}  // namespace veq
