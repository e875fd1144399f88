#include "core/equalizer_state.h"

#include "core/eq_chain.h"

namespace veq {

void StoreSettings(const EqualizerModel& model, EqualizerState& state) {
  state.MasterGain = model.MasterGain();
  state.BandWidth = static_cast<std::int16_t>(model.BandWidth());
  state.RangeMode = static_cast<std::int16_t>(model.RangeMode());
  state.LowCutMode = static_cast<std::int16_t>(model.LowCutMode());
  state.CurrentPreset = static_cast<std::int16_t>(model.CurrentPreset());
  state.EqString = model.EqString();
  state.BuiltChain = model.BuiltChain();
  for (int band = 0; band < kBandCount; ++band) {
    state.BandGain[band] = GainText({band, model.BandWidth(), model.Band(band)});
  }
}

ChainModel OutputChain(const EqualizerState& state) {
  return BuiltChainModel(state.BuiltChain, state.MasterGain);
}

}  // namespace veq
