#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/band_table.h"
#include "core/equalizer_model.h"

namespace veq::test {

// The equalizer model with its observer recording every change set it is told.
struct ModelRig {
  ModelRig() {
    model.SetObserver([this](const EqualizerChanges& changes) { told.push_back(changes); });
  }

  // The change sets told since the last call.
  std::vector<EqualizerChanges> Told() {
    std::vector<EqualizerChanges> all;
    all.swap(told);
    return all;
  }

  EqualizerModel model;
  std::vector<EqualizerChanges> told;
};

// The gain text of one band of the model, as the EQ string writes it after "g=".
inline std::string BandGainText(const EqualizerModel& model, int band) {
  return GainText(EqFilter{band, model.BandWidth(), model.Band(band)});
}

// The EQ string of the documented format, written out piece by piece: every band of the table
// at `width` with its gain text, the low-cut filter in the place of bands 0 to 2 when on.
inline std::string DocumentedEqString(int width, bool lowCut,
                                      const std::array<std::string, kBandCount>& gains) {
  std::string chain = lowCut ? "equalizer=f=1:width_type=o:width=25:g=-5" : "";
  for (int i = lowCut ? 3 : 0; i < kBandCount; ++i) {
    if (!chain.empty()) chain += ",";
    chain += "equalizer=f=" + std::string(BandTable[i].frequency) +
             ":width_type=o:width=" + std::to_string(width) + ":g=" + gains[i];
  }
  return chain;
}

inline std::array<std::string, kBandCount> AllGains(const std::string& gain) {
  std::array<std::string, kBandCount> gains;
  gains.fill(gain);
  return gains;
}

}  // namespace veq::test
