#include "presets/preset_from_controls.h"

#include "core/equalizer_model.h"
#include "presets/preset_loading.h"

namespace veq {

namespace {

// The controls set as the window's user would: the range first, which puts every band at 0,
// the band positions last.
void SetControls(EqualizerModel& model, const ControlPositions& controls) {
  model.SelectRangeOption(controls.rangeMode);
  model.SelectLowCutOption(controls.lowCutMode);
  model.SetBandWidth(controls.bandWidth);
  model.SetGain(controls.gainSlider);
  for (int band = 0; band < kBandCount; ++band) model.MoveBand(band, controls.bands[band]);
}

}  // namespace

EqualizerState ControlsState(const ControlPositions& controls) {
  // No preset is read or saved here.
  EqualizerModel model;
  SetControls(model, controls);
  EqualizerState state;
  StoreSettings(model, state);
  return state;
}

PresetSaveResult SaveControlsAsPreset(int number, const ControlPositions& controls,
                                      const PresetFileLocation& presetFile) {
  EqualizerModel model;
  SetControls(model, controls);
  model.ChoosePreset(number);
  return SavePreset(model, presetFile).value_or(PresetSaveResult{});
}

}  // namespace veq
