#include "core/preview_compare.h"

#include <cmath>

#include "core/eq_string_builder.h"
#include "core/loudness_match.h"
#include "core/response_model.h"

namespace veq {

PreviewValues PreviewValuesFor(const EqualizerState& state, PreviewCompare mode, int sampleRate) {
  PreviewValues values;
  if (mode == PreviewCompare::kBypassed) {
    EqualizerState flat = state;
    flat.BandGain.fill("0");
    values.eqString = AssembleEqString(flat);
    return values;
  }
  values.eqString = AssembleEqString(state);
  values.masterGain = state.MasterGain;
  if (mode == PreviewCompare::kLevelMatched) {
    const double correction =
        LevelMatchCorrectionDb(ModelEqString(values.eqString, state.MasterGain), sampleRate);
    values.correctionDb = correction;
    values.masterGain *= std::pow(10.0, correction / 20);
  }
  return values;
}

}  // namespace veq
