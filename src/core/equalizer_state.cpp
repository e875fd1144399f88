#include "core/equalizer_state.h"

namespace veq {

void ResetBands(EqualizerState& state) {
  state.BandWidth = 1;
  state.BandGain.fill(std::string(1, '0'));
}

void SetBandLabels(EqualizerWindow& window) {
  for (int i = 0; i < kBandCount; ++i) window.SetBandLabelText(i, std::string(BandTable[i].label));
}

}  // namespace veq
