#include "core/eq_string_builder.h"

#include <string>

namespace veq {

void ApplyClipboardCaptionRule(EqualizerWindow& window) {
  if (window.CaptionText(Caption::ClipboardButton) == kDataOnClipboard) {
    window.SetCaptionText(Caption::ClipboardButton, kCopyToClipboard);
  }
}

void UpdateBand(EqualizerState& state, EqualizerWindow& window, int index) {
  ApplyClipboardCaptionRule(window);
  if (index < 0 || index >= kBandCount) return;
  // A vertical slider has its minimum at the top, so pulling a band up (negative
  // value) raises its gain: the gain text is the value with its sign inverted.
  const std::string text = std::to_string(static_cast<std::int32_t>(window.BandSliderValue(index)));
  if (text.front() != '-') {
    state.BandGain[index] = "-" + text;
  } else {
    std::string magnitude;
    for (char c : text) {
      if (c != '-') magnitude += c;
    }
    state.BandGain[index] = magnitude;
  }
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
