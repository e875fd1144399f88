#include "presets/preset_loading.h"

#include <string>

#include "presets/preset_store.h"
#include "presets/preset_value.h"

namespace veq {

void SelectPreset(EqualizerModel& model, const PresetFileLocation& presetFile, int number) {
  const EqualizerModel::Intent intent(model);
  model.ChoosePreset(number);
  LoadPreset(model, presetFile, model.CurrentPreset());
}

void LoadPreset(EqualizerModel& model, const PresetFileLocation& presetFile, int number) {
  const EqualizerModel::Intent intent(model);
  const std::string text = ReadPresetText(number, presetFile.path, presetFile.startingFile);
  if (!text.empty()) {
    const PresetFields fields = ParsePresetValue(text);
    if (fields.rangeOption) model.SelectRangeOption(*fields.rangeOption);
    if (fields.lowCutOption) model.SelectLowCutOption(*fields.lowCutOption);
    if (fields.bandWidth) model.SetBandWidth(*fields.bandWidth);
    if (fields.gain) model.SetGain(*fields.gain);
    model.RunGainScroll();
    for (int band = 0; band < kBandCount; ++band) {
      if (fields.bands[band]) model.MoveBand(band, *fields.bands[band]);
    }
  }
  model.ShowPresetReadout();
}

std::optional<PresetSaveResult> SavePreset(const EqualizerModel& model,
                                           const PresetFileLocation& presetFile) {
  if (model.CurrentPreset() == 0) return std::nullopt;
  PresetSettings settings;
  for (int band = 0; band < kBandCount; ++band) settings.bands[band] = model.Band(band).position;
  settings.lowCutMode = model.LowCutMode();
  settings.rangeMode = model.RangeMode();
  settings.bandWidth = model.BandWidth();
  settings.masterGain = model.MasterGain();
  return SavePresetSettings(model.CurrentPreset(), settings, presetFile);
}

}  // namespace veq
