#pragma once

#include <bitset>
#include <cstddef>

#include "core/band_table.h"

namespace veq {

// The texts of the windows that the equalizer model holds, by the control that shows them.
enum class ViewText : std::size_t {
  kPresetStatus,        // Label7(0)
  kRangeStatus,         // Label7(1)
  kLowCutStatus,        // Label7(2)
  kIndicatorStatus,     // Label7(3)
  kFrequencyStatus,     // Label7(4)
  kGainStatus,          // Label7(5)
  kBandWidthStatus,     // Label7(6)
  kValueStatus,         // Label7(7): the band read-out, or a warning or a note in its place
  kScaleTop,            // Label2(0)
  kScaleBottom,         // Label2(1)
  kBandWidthReadout,    // Label8(3)
  kGainReadout,         // Label4(3)
  kClipboardButton,     // Command1(8)
  kEqWindowCopyButton,  // the EQ string window's Command1(3)
};
inline constexpr std::size_t kViewTextCount = 14;

// What one intent changed, told once when it has been carried out. A flag is set only when the
// value differs from what it was before the intent.
struct EqualizerChanges {
  std::bitset<kBandCount> bands;  // band positions that moved (their sliders and bars)
  bool bandLimits = false;        // every band slider's limits and tick spacing
  bool bandWidth = false;
  bool gain = false;   // the gain slider's position and the master gain
  bool range = false;  // the selected range option
  // The selected low-cut option. The EQ string keeps the previous choice until it is next
  // rebuilt; the chain the settings give now follows at once.
  bool lowCut = false;
  bool preset = false;
  bool indicatorBars = false;  // whether the indicator bars are shown
  bool glide = false;          // the flattening glide started or stopped
  bool sampleRate = false;     // the rate the chain is judged at
  bool chain = false;          // the EQ string (the built chain) changed
  bool eqWindowText = false;   // the EQ string window's text changed
  std::bitset<kViewTextCount> texts;

  bool Text(ViewText which) const { return texts.test(static_cast<std::size_t>(which)); }
  bool Any() const {
    return bands.any() || bandLimits || bandWidth || gain || range || lowCut || preset ||
           indicatorBars || glide || sampleRate || chain || eqWindowText || texts.any();
  }
};

}  // namespace veq
