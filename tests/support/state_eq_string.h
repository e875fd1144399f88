#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/band_table.h"
#include "core/eq_chain.h"
#include "core/equalizer_state.h"

namespace veq {

// The EQ string of a settings record written out by hand, filter by filter, for the tests that
// state a chain by its gain texts: the low-cut filter in place of bands 0 to 2 while the low
// cut is on, then every band's "equalizer=f=...:width_type=o:width=<bandwidth>:g=<gain text>".
inline std::string AssembleEqString(const EqualizerState& state) {
  const std::string width = std::to_string(state.BandWidth);
  std::string chain;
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

// The chain of numbers whose EQ string AssembleEqString writes for the record: "0" a band never
// moved, "-0" one moved back to 0, any other gain the slider at its negative.
inline EqChain ChainOf(const EqualizerState& state) {
  EqChain chain;
  chain.bandWidth = state.BandWidth;
  chain.lowCut = state.LowCutMode == 0;
  for (int i = 0; i < kBandCount; ++i) {
    const std::string& gain = state.BandGain[i];
    chain.bands[i] = {-std::atoi(gain.c_str()), gain != "0"};
  }
  return chain;
}

// A band's gain text for its slider position once it has been updated: the position with its
// sign inverted ("-7" for 7, "5" for -5, "-0" for 0).
inline std::string BandGainText(int sliderValue) {
  return sliderValue > 0    ? "-" + std::to_string(sliderValue)
         : sliderValue == 0 ? "-0"
                            : std::to_string(-sliderValue);
}

}  // namespace veq
