#include "presets/headless_equalizer.h"

#include <algorithm>

#include "core/eq_string_builder.h"
#include "core/tone_settings.h"

namespace veq {

HeadlessEqualizer::HeadlessEqualizer(const PresetFileLocation& presetFile) {
  bands_.fill(SliderModel{0, -12, 12});
  captions_[Caption::ClipboardButton] = " EQ String > Clipboard";
  // The start-up sequence of the window: the gain slider's Change handling runs once at its
  // designed 0, the record is set, and the gain slider then goes to 5 (master gain 1).
  Slider2_Change(state_, *this);
  state_.PresetFilePath = presetFile.path;
  state_.PresetStartingFile = presetFile.startingFile;
  state_.MasterGain = 0;
  state_.RangeMode = 0;
  state_.LowCutMode = 1;
  ResetBands(state_);
  SetGainSliderValue(5);
}

bool HeadlessEqualizer::MoveSlider(SliderModel& slider, int value) {
  value = std::clamp(value, slider.min, slider.max);
  if (value == slider.value) return false;
  slider.value = value;
  return true;
}

void HeadlessEqualizer::BandChanged(int index) {
  Slider1_Change(state_, *this, index);
}

int HeadlessEqualizer::BandSliderValue(int index) const {
  return bands_.at(index).value;
}

int HeadlessEqualizer::BandSliderMin(int index) const {
  return bands_.at(index).min;
}

void HeadlessEqualizer::SetBandSliderValue(int index, int value) {
  if (MoveSlider(bands_.at(index), value)) BandChanged(index);
}

// A new limit drags the other one along when they would cross, and the value into the new
// range; a value moved that way raises Change like any other.
void HeadlessEqualizer::SetBandSliderMax(int index, int value) {
  SliderModel& slider = bands_.at(index);
  slider.max = value;
  slider.min = std::min(slider.min, value);
  if (MoveSlider(slider, slider.value)) BandChanged(index);
}

void HeadlessEqualizer::SetBandSliderMin(int index, int value) {
  SliderModel& slider = bands_.at(index);
  slider.min = value;
  slider.max = std::max(slider.max, value);
  if (MoveSlider(slider, slider.value)) BandChanged(index);
}

void HeadlessEqualizer::SetGainSliderValue(int value) {
  if (MoveSlider(gain_, value)) Slider2_Change(state_, *this);
}

std::string HeadlessEqualizer::CaptionText(Caption which) const {
  const auto it = captions_.find(which);
  return it == captions_.end() ? std::string() : it->second;
}

void HeadlessEqualizer::SetCaptionText(Caption which, const std::string& text) {
  captions_[which] = text;
}

void HeadlessEqualizer::SelectRangeOption(int index) {
  if (index == rangeOption_) return;
  rangeOption_ = index;
  Option2_Click(state_, *this, index);
}

void HeadlessEqualizer::SelectLowCutOption(int index) {
  if (index == lowCutOption_) return;
  lowCutOption_ = index;
  Option3_Click(state_, *this, index);
}

void HeadlessEqualizer::SetBandWidthSliderValue(int value) {
  if (MoveSlider(bandWidth_, value)) Slider3_Change(state_, *this);
}

void HeadlessEqualizer::RunGainSliderScroll() {
  Slider2_Change(state_, *this);
}

}  // namespace veq
