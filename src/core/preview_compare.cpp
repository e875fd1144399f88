#include "core/preview_compare.h"

#include <cmath>

#include "core/loudness_match.h"

namespace veq {

PreviewValues PreviewValuesFor(const EqChain& chain, double masterGain, PreviewCompare mode,
                               int sampleRate) {
  PreviewValues values;
  if (mode == PreviewCompare::kBypassed) {
    EqChain flat = chain;
    flat.bands.fill(BandSetting{});
    values.item = MakeToolItem(flat, 1, sampleRate);
    return values;
  }
  values.item = MakeToolItem(chain, masterGain, sampleRate);
  if (mode == PreviewCompare::kLevelMatched) {
    const double correction = LevelMatchCorrectionDb(values.item, sampleRate);
    values.correctionDb = correction;
    values.item.masterGain *= std::pow(10.0, correction / 20);
  }
  return values;
}

}  // namespace veq
