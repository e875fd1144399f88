#include "presets/preset_from_controls.h"

#include "presets/headless_equalizer.h"

namespace veq {

namespace {

// The controls set as the window's user would: the range first, which puts every band at 0,
// the band positions last.
void SetControls(HeadlessEqualizer& equalizer, const ControlPositions& controls) {
  equalizer.SelectRangeOption(controls.rangeMode);
  equalizer.SelectLowCutOption(controls.lowCutMode);
  equalizer.SetBandWidthSliderValue(controls.bandWidth);
  equalizer.SetGainSliderValue(controls.gainSlider);
  for (int i = 0; i < kBandCount; ++i) equalizer.SetBandSliderValue(i, controls.bands[i]);
}

}  // namespace

EqualizerState ControlsState(const ControlPositions& controls) {
  // No preset is read or saved here.
  HeadlessEqualizer equalizer(PresetFileLocation{});
  SetControls(equalizer, controls);
  return equalizer.State();
}

PresetSaveResult SaveControlsAsPreset(int number, const ControlPositions& controls,
                                      const PresetFileLocation& presetFile) {
  HeadlessEqualizer equalizer(presetFile);
  SetControls(equalizer, controls);
  equalizer.State().CurrentPreset = static_cast<std::int16_t>(number);
  return SavePreset(equalizer.State(), equalizer).value_or(PresetSaveResult{});
}

}  // namespace veq
