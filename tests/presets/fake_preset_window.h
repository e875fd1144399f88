#pragma once

#include <string>

#include "core/equalizer_state.h"
#include "core/tone_settings.h"
#include "presets/preset_window.h"
#include "support/fake_equalizer_window.h"

namespace veq::test {

// The main window as the preset routines see it, on top of the core's fake window so
// that every slider and option change runs the real handlers of the core.
class FakePresetWindow : public PresetWindow {
 public:
  explicit FakePresetWindow(EqualizerState& state) : eq(state), state_(state) {}

  int BandSliderValue(int index) const override { return eq.BandSliderValue(index); }
  void SetBandSliderValue(int index, int value) override { eq.SetBandSliderValue(index, value); }

  void SelectRangeOption(int index) override {
    if (rangeOption == index) return;
    rangeOption = index;
    Option2_Click(state_, eq, index);
  }
  void SelectLowCutOption(int index) override {
    if (lowCutOption == index) return;
    lowCutOption = index;
    Option3_Click(state_, eq, index);
  }

  void SetBandWidthSliderValue(int value) override { eq.SetBandWidthSliderValue(value); }
  void SetGainSliderValue(int value) override { eq.SetGainSliderValue(value); }
  void RunGainSliderScroll() override { Slider2_Change(state_, eq); }

  void SetPresetCaption(const std::string& text) override { presetCaption = text; }
  void SetValueReadout(const std::string& text) override { valueReadout = text; }
  void EnableGlideTimer() override { glideEnabled = true; }

  FakeEqualizerWindow eq;
  int rangeOption = 0;   // "+/- 12 db" selected at start-up
  int lowCutOption = 1;  // "Low Cut Off" selected at start-up
  std::string presetCaption = "Preset Settings: 0";
  std::string valueReadout;
  bool glideEnabled = false;

 private:
  EqualizerState& state_;
};

}  // namespace veq::test
