#include "presets/preset_from_controls.h"

#include "core/equalizer_model.h"
#include "presets/preset_loading.h"

namespace veq {

PresetSaveResult SaveControlsAsPreset(int number, const ControlPositions& controls,
                                      const PresetFileLocation& presetFile) {
  EqualizerModel model;
  model.SelectRangeOption(controls.rangeMode);
  model.SelectLowCutOption(controls.lowCutMode);
  model.SetBandWidth(controls.bandWidth);
  model.SetGain(controls.gainSlider);
  for (int band = 0; band < kBandCount; ++band) model.MoveBand(band, controls.bands[band]);
  model.ChoosePreset(number);
  return SavePreset(model, presetFile).value_or(PresetSaveResult{});
}

}  // namespace veq
