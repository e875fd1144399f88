#include "core/control_positions.h"

#include "core/eq_chain.h"

namespace veq {

int BandLimit(int rangeMode) {
  return rangeMode != 0 ? 6 : 12;
}

double MasterGainOf(int gainSlider) {
  return gainSlider / 5.0;
}

ChainModel ModelControls(const ControlPositions& controls) {
  // Every band as the window holds it once set: updated, at its slider's position.
  EqChain chain;
  for (int i = 0; i < kBandCount; ++i) chain.bands[i] = {controls.bands[i], true};
  chain.bandWidth = controls.bandWidth;
  chain.lowCut = controls.lowCutMode == 0;
  return ToChainModel(ChainFilters(chain), MasterGainOf(controls.gainSlider));
}

}  // namespace veq
