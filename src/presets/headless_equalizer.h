#pragma once

#include <array>
#include <map>
#include <string>

#include "core/band_table.h"
#include "core/equalizer_state.h"
#include "core/equalizer_window.h"
#include "presets/preset_file_location.h"
#include "presets/preset_window.h"

namespace veq {

// The main window's controls without a window: plain models of the sliders and option pairs
// that behave like the toolkit's. A slider clamps to its limits and a changed value (also one
// forced by a new limit) raises its Change handling before the call returns; an option pair
// raises Click only when its selection changes. The core's and the preset store's routines
// drive it exactly as they drive the window, so selecting a preset here gives the EQ string and
// master gain that selecting it in the window gives.
//
// It starts as the window stands after start-up: gain slider at 5 (master gain 1), bandwidth
// slider at 1, band sliders at 0 within +/-12, "+/- 12 db" and "Low Cut Off" selected, no
// preset, every band gain "0" and the EQ string empty.
class HeadlessEqualizer final : public EqualizerWindow, public PresetWindow {
 public:
  explicit HeadlessEqualizer(const PresetFileLocation& presetFile);
  HeadlessEqualizer(const HeadlessEqualizer&) = delete;
  HeadlessEqualizer& operator=(const HeadlessEqualizer&) = delete;

  EqualizerState& State() { return state_; }
  const EqualizerState& State() const { return state_; }

  int BandSliderMax(int index) const { return bands_.at(index).max; }
  int RangeOption() const { return rangeOption_; }
  int LowCutOption() const { return lowCutOption_; }
  // Whether selecting "No Preset" asked for the flattening glide; nothing runs it here.
  bool GlideEnabled() const { return glideEnabled_; }

  // Shared by both interfaces.
  int BandSliderValue(int index) const override;
  void SetBandSliderValue(int index, int value) override;
  void SetGainSliderValue(int value) override;

  // EqualizerWindow.
  int BandSliderCount() const override { return kBandCount; }
  int BandSliderMin(int index) const override;
  void SetBandSliderMax(int index, int value) override;
  void SetBandSliderMin(int index, int value) override;
  // Tick marks only change how a slider is drawn.
  void SetBandSliderTickSpacing(int, int) override {}
  int GainSliderValue() const override { return gain_.value; }
  int BandWidthSliderValue() const override { return bandWidth_.value; }
  std::string CaptionText(Caption which) const override;
  void SetCaptionText(Caption which, const std::string& text) override;
  // Nothing shows labels, the EQ string window or the feedback here.
  void SetBandLabelText(int, const std::string&) override {}
  void SetEqWindowText(const std::string&) override {}
  void ShowBandFeedback(int) override {}
  void ShowGainFeedback() override {}

  // PresetWindow.
  void SelectRangeOption(int index) override;
  void SelectLowCutOption(int index) override;
  void SetBandWidthSliderValue(int value) override;
  void RunGainSliderScroll() override;
  void SetPresetCaption(const std::string&) override {}
  void SetValueReadout(const std::string&) override {}
  void EnableGlideTimer() override { glideEnabled_ = true; }

 private:
  struct SliderModel {
    int value;
    int min;
    int max;
  };

  // Moves a slider to `value` clamped to its limits; true when the position changed.
  static bool MoveSlider(SliderModel& slider, int value);
  void BandChanged(int index);

  EqualizerState state_;
  std::array<SliderModel, kBandCount> bands_;
  SliderModel gain_{0, -10, 10};
  SliderModel bandWidth_{1, 1, 254};
  int rangeOption_ = 0;
  int lowCutOption_ = 1;
  bool glideEnabled_ = false;
  std::map<Caption, std::string> captions_;
};

}  // namespace veq
