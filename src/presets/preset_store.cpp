#include "presets/preset_store.h"

#include "presets/file_replace.h"
#include "presets/preset_file_location.h"
#include "presets/preset_value.h"
#include "presets/profile_file.h"

namespace veq {

namespace {

constexpr const char* kPresetKey = "Frequency";
// What a preset that was never saved reads as: band 0 at 1, the "+/- 6 db" range and
// the low cut off.
constexpr const char* kNeverSaved = "1";

// The system's words ("Is a directory") as the end of a sentence.
std::string LowerFirst(std::string text) {
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

}  // namespace

std::string PresetSection(int number) {
  return "Preset#" + std::to_string(number);
}

void Option1_Click(EqualizerState& state, PresetWindow& window, std::int16_t& glideTicks,
                   int index) {
  glideTicks = 0;
  SelectPreset(state, window, index);
}

void SelectPreset(EqualizerState& state, PresetWindow& window, int number) {
  state.CurrentPreset = static_cast<std::int16_t>(number);
  if (number == 0) window.EnableGlideTimer();
  window.SetPresetCaption("Preset Settings: " + std::to_string(state.CurrentPreset));
  LoadPreset(state, window, state.CurrentPreset);
}

std::string ReadPresetText(int number, const std::string& path, const std::string& startingFile) {
  return ReadProfileString(PresetSection(number), kPresetKey, kNeverSaved,
                           PresetReadPath(path, startingFile));
}

void LoadPreset(EqualizerState& state, PresetWindow& window, int number) {
  const std::string text = ReadPresetText(number, state.PresetFilePath, state.PresetStartingFile);
  if (!text.empty()) {
    const PresetFields fields = ParsePresetValue(text);
    // The range goes first: its change puts every band at 0, and the stored band
    // positions are set last so that they stay.
    if (fields.rangeOption) window.SelectRangeOption(*fields.rangeOption);
    if (fields.lowCutOption) window.SelectLowCutOption(*fields.lowCutOption);
    if (fields.bandWidth) window.SetBandWidthSliderValue(*fields.bandWidth);
    if (fields.gain) window.SetGainSliderValue(*fields.gain);
    window.RunGainSliderScroll();
    for (int i = 0; i < kBandCount; ++i) {
      if (fields.bands[i]) window.SetBandSliderValue(i, *fields.bands[i]);
    }
  }
  window.SetValueReadout("Selected Frequency Value:  0db");
}

std::optional<PresetSaveResult> SavePreset(const EqualizerState& state,
                                           const PresetWindow& window) {
  if (state.CurrentPreset == 0) return std::nullopt;
  PresetSettings settings;
  for (int i = 0; i < kBandCount; ++i) settings.bands[i] = window.BandSliderValue(i);
  settings.lowCutMode = state.LowCutMode;
  settings.rangeMode = state.RangeMode;
  settings.bandWidth = state.BandWidth;
  settings.masterGain = state.MasterGain;
  return SavePresetSettings(state.CurrentPreset, settings,
                            {state.PresetFilePath, state.PresetStartingFile});
}

PresetSaveResult SavePresetSettings(int number, const PresetSettings& settings,
                                    const PresetFileLocation& presetFile) {
  const std::string source = PresetReadPath(presetFile.path, presetFile.startingFile);
  ProfileFile file(source);
  // Saving over a file that could not be read would drop every other preset in it.
  if (!file.ReadError().empty()) {
    return PresetSaveResult{false, LowerFirst(file.ReadError()), source};
  }

  // The deletion and the write of the profile functions, reaching the disk as one step.
  const std::string section = PresetSection(number);
  file.Delete(section, kPresetKey);
  file.Write(section, kPresetKey, BuildPresetValue(settings));

  if (const std::string error = MakeFolderFor(presetFile.path); !error.empty()) {
    return PresetSaveResult{false, LowerFirst(error), presetFile.path};
  }
  const FileReplaceResult replaced = ReplaceFileContent(presetFile.path, file.Bytes());
  return PresetSaveResult{replaced.replaced, LowerFirst(replaced.reason), presetFile.path};
}

}  // namespace veq
