#include "core/eq_string_builder.h"

#include <cstdint>
#include <string>

namespace veq {

void ApplyClipboardCaptionRule(EqualizerWindow& window) {
  if (window.CaptionText(Caption::ClipboardButton) == kDataOnClipboard) {
    window.SetCaptionText(Caption::ClipboardButton, kCopyToClipboard);
  }
}

std::string BandGainText(int sliderValue) {
  const std::string text = std::to_string(static_cast<std::int32_t>(sliderValue));
  if (text.front() != '-') return "-" + text;
  std::string magnitude;
  for (char c : text) {
    if (c != '-') magnitude += c;
  }
  return magnitude;
}

void UpdateBand(EqualizerState& state, EqualizerWindow& window, int index) {
  ApplyClipboardCaptionRule(window);
  if (index < 0 || index >= kBandCount) return;
  state.BandGain[index] = BandGainText(window.BandSliderValue(index));
  BuildEqString(state, window);
}

std::string AssembleEqString(const EqualizerState& state) {
  const std::string width = std::to_string(state.BandWidth);
  std::string chain;
  chain.reserve(1536);
  int first = 0;
  if (state.LowCutMode == 0) {
    chain.append(kLowCutFilter).append(kLowCutGain);
    first = 3;
  }
  for (int i = first; i < kBandCount; ++i) {
    if (!chain.empty()) chain += ',';
    chain.append(BandTable[i].filterPrefix).append(width).append(":g=").append(state.BandGain[i]);
  }
  return chain;
}

void BuildEqString(EqualizerState& state, EqualizerWindow& window) {
  state.EqString.clear();
  window.SetEqWindowText("");
  state.EqString = AssembleEqString(state);
  window.SetEqWindowText(state.EqString);
}

void Slider1_Change(EqualizerState& state, EqualizerWindow& window, int index) {
  window.ShowBandFeedback(index);
  UpdateBand(state, window, index);
}

}  // namespace veq
