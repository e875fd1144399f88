#include "core/preview_compare.h"

#include <cmath>

#include "core/loudness_match.h"
#include "core/tool_item.h"

namespace veq {

PreviewValues PreviewValuesFor(const EqChain& chain, double masterGain, PreviewCompare mode,
                               int sampleRate) {
  PreviewValues values;
  if (mode == PreviewCompare::kBypassed) {
    EqChain flat = chain;
    flat.bands.fill(BandSetting{});
    values.eqString = EqStringText(flat);
    return values;
  }
  values.eqString = EqStringText(chain);
  values.masterGain = masterGain;
  if (mode == PreviewCompare::kLevelMatched) {
    const double correction =
        LevelMatchCorrectionDb(MakeToolItem(chain, masterGain, sampleRate), sampleRate);
    values.correctionDb = correction;
    values.masterGain *= std::pow(10.0, correction / 20);
  }
  return values;
}

}  // namespace veq
