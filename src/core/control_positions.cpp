#include "core/control_positions.h"

#include "core/eq_string_builder.h"
#include "core/equalizer_state.h"

namespace veq {

int BandLimit(int rangeMode) {
  return rangeMode != 0 ? 6 : 12;
}

double MasterGainOf(int gainSlider) {
  return gainSlider / 5.0;
}

ChainModel ModelControls(const ControlPositions& controls) {
  EqualizerState state;
  for (int i = 0; i < kBandCount; ++i) state.BandGain[i] = BandGainText(controls.bands[i]);
  state.BandWidth = static_cast<std::int16_t>(controls.bandWidth);
  state.LowCutMode = static_cast<std::int16_t>(controls.lowCutMode);
  return ModelEqString(AssembleEqString(state), MasterGainOf(controls.gainSlider));
}

}  // namespace veq
