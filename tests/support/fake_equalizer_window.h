#pragma once

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "core/band_table.h"
#include "core/eq_string_builder.h"
#include "core/equalizer_state.h"
#include "core/equalizer_window.h"
#include "core/tone_settings.h"

namespace veq::test {

// Stands in for the main window in core tests: sliders clamp to their limits, and a
// value change raises the slider's Change handling at once, as the real toolkit does.
class FakeEqualizerWindow : public EqualizerWindow {
 public:
  struct SliderModel {
    int value = 0;
    int min = -12;
    int max = 12;
    int tick = 2;
  };

  explicit FakeEqualizerWindow(EqualizerState& state) : state_(state) {
    captions_[Caption::ClipboardButton] = " EQ String > Clipboard";
  }

  int BandSliderCount() const override { return kBandCount; }
  int BandSliderValue(int index) const override { return bands.at(index).value; }
  int BandSliderMin(int index) const override { return bands.at(index).min; }
  void SetBandSliderValue(int index, int value) override {
    auto& s = bands.at(index);
    SetBand(index, std::clamp(value, s.min, s.max));
  }
  void SetBandSliderMax(int index, int value) override {
    auto& s = bands.at(index);
    s.max = value;
    if (s.min > s.max) s.min = s.max;
    if (s.value > s.max) SetBand(index, s.max);
  }
  void SetBandSliderMin(int index, int value) override {
    auto& s = bands.at(index);
    s.min = value;
    if (s.max < s.min) s.max = s.min;
    if (s.value < s.min) SetBand(index, s.min);
  }
  void SetBandSliderTickSpacing(int index, int spacing) override { bands.at(index).tick = spacing; }

  int GainSliderValue() const override { return gain; }
  void SetGainSliderValue(int value) override {
    value = std::clamp(value, -10, 10);
    if (value == gain) return;
    gain = value;
    Slider2_Change(state_, *this);
  }
  int BandWidthSliderValue() const override { return bandWidth; }
  void SetBandWidthSliderValue(int value) {
    value = std::clamp(value, 1, 254);
    if (value == bandWidth) return;
    bandWidth = value;
    Slider3_Change(state_, *this);
  }

  void SetBandLabelText(int index, const std::string& text) override {
    bandLabels.at(index) = text;
  }
  std::string CaptionText(Caption which) const override {
    auto it = captions_.find(which);
    return it == captions_.end() ? std::string() : it->second;
  }
  void SetCaptionText(Caption which, const std::string& text) override { captions_[which] = text; }

  void SetEqWindowText(const std::string& text) override {
    eqWindowText = text;
    ++eqWindowWrites;
  }
  void ShowBandFeedback(int index) override { bandFeedbackCalls.push_back(index); }
  // The window's gain feedback also turns the clipboard button back after a copy.
  void ShowGainFeedback() override {
    ++gainFeedbackCalls;
    ApplyClipboardCaptionRule(*this);
  }

  std::array<SliderModel, kBandCount> bands{};
  std::array<std::string, kBandCount> bandLabels{};
  int gain = 0;
  int bandWidth = 1;
  std::string eqWindowText;
  int eqWindowWrites = 0;
  std::vector<int> bandFeedbackCalls;
  int gainFeedbackCalls = 0;

 private:
  void SetBand(int index, int value) {
    auto& s = bands.at(index);
    if (s.value == value) return;
    s.value = value;
    Slider1_Change(state_, *this, index);
  }

  EqualizerState& state_;
  std::map<Caption, std::string> captions_;
};

}  // namespace veq::test
