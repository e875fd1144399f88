#include "presets/preset_store.h"

#include "presets/preset_value.h"
#include "presets/profile_file.h"

namespace veq {

namespace {

constexpr const char* kPresetKey = "Frequency";
// What a preset that was never saved reads as: band 0 at 1, the "+/- 6 db" range and
// the low cut off.
constexpr const char* kNeverSaved = "1";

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

void LoadPreset(EqualizerState& state, PresetWindow& window, int number) {
  const std::string text =
      ReadProfileString(PresetSection(number), kPresetKey, kNeverSaved, state.PresetFilePath);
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

void SavePreset(const EqualizerState& state, const PresetWindow& window) {
  if (state.CurrentPreset == 0) return;
  const std::string section = PresetSection(state.CurrentPreset);
  DeleteProfileKey(section, kPresetKey, state.PresetFilePath);
  PresetSettings settings;
  for (int i = 0; i < kBandCount; ++i) settings.bands[i] = window.BandSliderValue(i);
  settings.lowCutMode = state.LowCutMode;
  settings.rangeMode = state.RangeMode;
  settings.bandWidth = state.BandWidth;
  settings.masterGain = state.MasterGain;
  WriteProfileString(section, kPresetKey, BuildPresetValue(settings), state.PresetFilePath);
}

}  // namespace veq
