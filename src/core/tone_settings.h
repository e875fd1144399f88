#pragma once

#include "core/equalizer_state.h"
#include "core/equalizer_window.h"

namespace veq {

// Range of the band sliders: 0 = +/- 12 db, 1 = +/- 6 db. Resets every band to 0.
void SetRange(EqualizerState& state, EqualizerWindow& window, int index);
void ShowRangeStatus(EqualizerWindow& window, int index);
void SetBandWidth(EqualizerState& state, EqualizerWindow& window, int value);
void SetMasterGain(EqualizerState& state, EqualizerWindow& window, int value);
void SetLowCut(EqualizerState& state, EqualizerWindow& window, int index);

// Event handling of the tone controls.
void Option2_Click(EqualizerState& state, EqualizerWindow& window, int index);
void Slider3_Change(EqualizerState& state, EqualizerWindow& window);  // also its Scroll
void Slider2_Change(EqualizerState& state, EqualizerWindow& window);  // also its Scroll
void Label4_MouseUp(EqualizerState& state, EqualizerWindow& window, int index);
void Option3_Click(EqualizerState& state, EqualizerWindow& window, int index);

}  // namespace veq
