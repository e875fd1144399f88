#include "presets/preset_from_controls.h"

#include "presets/headless_equalizer.h"

namespace veq {

PresetSaveResult SaveControlsAsPreset(int number, const ControlPositions& controls,
                                      const PresetFileLocation& presetFile) {
  HeadlessEqualizer equalizer(presetFile);
  equalizer.SelectRangeOption(controls.rangeMode);
  equalizer.SelectLowCutOption(controls.lowCutMode);
  equalizer.SetBandWidthSliderValue(controls.bandWidth);
  equalizer.SetGainSliderValue(controls.gainSlider);
  for (int i = 0; i < kBandCount; ++i) equalizer.SetBandSliderValue(i, controls.bands[i]);
  equalizer.State().CurrentPreset = static_cast<std::int16_t>(number);
  return SavePreset(equalizer.State(), equalizer).value_or(PresetSaveResult{});
}

}  // namespace veq
