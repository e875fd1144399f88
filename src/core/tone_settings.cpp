#include "core/tone_settings.h"

#include "core/eq_string_builder.h"
#include "core/number_text.h"

namespace veq {

void SetRange(EqualizerState& state, EqualizerWindow& window, int index) {
  state.RangeMode = static_cast<std::int16_t>(index);
  const bool narrow = state.RangeMode != 0;
  const int limit = narrow ? 6 : 12;
  window.SetCaptionText(Caption::ScaleTop, narrow ? "+6db" : "+12db");
  window.SetCaptionText(Caption::ScaleBottom, narrow ? "-6db" : "-12db");
  for (int i = 0; i < window.BandSliderCount(); ++i) {
    window.SetBandSliderMax(i, limit);
    window.SetBandSliderMin(i, -limit);
    window.SetBandSliderValue(i, 0);
    window.SetBandSliderTickSpacing(i, narrow ? 1 : 2);
  }
}

void ShowRangeStatus(EqualizerWindow& window, int index) {
  window.SetCaptionText(Caption::RangeStatus,
                        index != 0 ? "EQ Range: +/- 6 db" : "EQ Range: +/- 12 db");
}

void SetBandWidth(EqualizerState& state, EqualizerWindow& window, int value) {
  state.BandWidth = static_cast<std::int16_t>(value);
  const std::string digits = FormatThreeDigits(value);
  window.SetCaptionText(Caption::BandWidthReadout, "Current Bandwidth Settings: " + digits + " Hz");
  window.SetCaptionText(Caption::BandWidthStatus, "Current Bandwidth: " + digits + " Hz");
  ApplyClipboardCaptionRule(window);
}

void SetMasterGain(EqualizerState& state, EqualizerWindow& window, int value) {
  state.MasterGain = value / 5.0;
  const std::string percent = ShortestDecimal(value / 5.0 * 100);
  window.SetCaptionText(Caption::GainStatus, "Gain Settings " + percent + "% Of Source");
  window.SetCaptionText(Caption::GainReadout, "Gain:" + percent + "%");
}

void SetLowCut(EqualizerState& state, EqualizerWindow& window, int index) {
  state.LowCutMode = static_cast<std::int16_t>(index);
  window.SetCaptionText(Caption::LowCutStatus,
                        index != 0 ? "Low Cut Filter: Off" : "Low Cut Filter: On");
}

void Option2_Click(EqualizerState& state, EqualizerWindow& window, int index) {
  SetRange(state, window, index);
  ShowRangeStatus(window, index);
}

void Slider3_Change(EqualizerState& state, EqualizerWindow& window) {
  SetBandWidth(state, window, window.BandWidthSliderValue());
  for (int i = 0; i < window.BandSliderCount(); ++i) UpdateBand(state, window, i);
}

void Slider2_Change(EqualizerState& state, EqualizerWindow& window) {
  window.ShowGainFeedback();
  SetMasterGain(state, window, window.GainSliderValue());
}

void Label4_MouseUp(EqualizerState& state, EqualizerWindow& window, int index) {
  switch (index) {
    case 0:
      window.SetGainSliderValue(0);
      break;
    case 1:
      window.SetGainSliderValue(window.GainSliderValue() - 1);
      break;
    case 2:
      window.SetGainSliderValue(window.GainSliderValue() + 1);
      break;
    default:
      return;
  }
  Slider2_Change(state, window);
}

void Option3_Click(EqualizerState& state, EqualizerWindow& window, int index) {
  SetLowCut(state, window, index);
}

}  // namespace veq
