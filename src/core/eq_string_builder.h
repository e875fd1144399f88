#pragma once

#include <string>

#include "core/equalizer_state.h"
#include "core/equalizer_window.h"

namespace veq {

inline constexpr const char* kDataOnClipboard = "Data On Clipboard";
inline constexpr const char* kCopyToClipboard = "EQ String > Clipboard";

// After a copy the clipboard button reads "Data On Clipboard"; the next change of the
// equalizer turns it back into the copy caption. Any other caption is left alone.
void ApplyClipboardCaptionRule(EqualizerWindow& window);

// A band's gain text for its slider value: the value with its sign inverted, as decimal text
// ("-7" for 7, "5" for -5, "-0" for 0). A vertical slider has its minimum at the top, so
// pulling a band up (a negative value) raises its gain.
std::string BandGainText(int sliderValue);

// Stores the inverted value of band slider `index` as its gain text and rebuilds the
// EQ string. An index outside the bands only applies the clipboard caption rule.
void UpdateBand(EqualizerState& state, EqualizerWindow& window, int index);

// Assembles the EQ string from the state and mirrors it into the EQ string window.
void BuildEqString(EqualizerState& state, EqualizerWindow& window);

// The chain for the given state without touching any window.
std::string AssembleEqString(const EqualizerState& state);

// Band slider Scroll and Change: feedback first, then the band's update.
void Slider1_Change(EqualizerState& state, EqualizerWindow& window, int index);

}  // namespace veq
