#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "core/settings_export.h"

namespace veq {

namespace {

// The Q whose cookbook biquad (alpha = sin w0 / 2Q) is the one ffmpeg builds from the width
// in octaves (alpha = sin w0 sinh(ln 2 / 2 * width * w0 / sin w0)) at the rate.
double EquivalentQ(const PeakingFilter& filter, int sampleRate) {
  const double w0 = 2 * std::numbers::pi * filter.frequencyHz / sampleRate;
  return 1 / (2 * std::sinh(std::numbers::ln2 / 2 * filter.widthOctaves * w0 / std::sin(w0)));
}

// A JSON number as the equalizer writes its own: always with a fraction ("19.0").
std::string Number(double value, const char* format) {
  char text[48];
  std::snprintf(text, sizeof text, format, value);
  std::string number = text;
  if (number.find_first_of(".e") == std::string::npos) number += ".0";
  return number;
}

// One channel's bands, as the equalizer stores them.
std::string Bands(const std::vector<PeakingFilter>& filters, int sampleRate) {
  std::string text = "{\n";
  for (std::size_t i = 0; i < filters.size(); ++i) {
    const PeakingFilter& filter = filters[i];
    text += "                \"band" + std::to_string(i) + "\": {\n";
    text += "                    \"frequency\": " + Number(filter.frequencyHz, "%.9g") + ",\n";
    text += "                    \"gain\": " + Number(filter.gainDb + 0.0, "%.9g") + ",\n";
    text += "                    \"mode\": \"APO (DR)\",\n";
    text += "                    \"mute\": false,\n";
    text += "                    \"q\": " + Number(EquivalentQ(filter, sampleRate), "%.9g") + ",\n";
    text += "                    \"slope\": \"x1\",\n";
    text += "                    \"solo\": false,\n";
    text += "                    \"type\": \"Bell\"\n";
    text += i + 1 < filters.size() ? "                },\n" : "                }\n";
  }
  return text + "            }";
}

}  // namespace

std::string EasyEffectsPreset(const ChainModel& chain, int sampleRate) {
  std::vector<PeakingFilter> applied;
  for (const PeakingFilter& filter : chain.filters) {
    if (FateAt(filter, sampleRate) == FilterFate::Applied) applied.push_back(filter);
  }
  const std::string bands = Bands(applied, sampleRate);
  const double gainDb = 20 * std::log10(std::fabs(chain.masterGain));
  std::string text = "{\n    \"output\": {\n        \"blocklist\": [],\n";
  text += "        \"equalizer#0\": {\n";
  text += "            \"balance\": 0.0,\n";
  text += "            \"bypass\": false,\n";
  text += "            \"input-gain\": " + Number(gainDb, "%.4f") + ",\n";
  text += "            \"left\": " + bands + ",\n";
  text += "            \"mode\": \"IIR\",\n";
  text += "            \"num-bands\": " + std::to_string(applied.size()) + ",\n";
  text += "            \"output-gain\": 0.0,\n";
  text += "            \"pitch-left\": 0.0,\n";
  text += "            \"pitch-right\": 0.0,\n";
  text += "            \"right\": " + bands + ",\n";
  text += "            \"split-channels\": false\n";
  text += "        },\n";
  text += "        \"plugins_order\": [\n            \"equalizer#0\"\n        ]\n    }\n}\n";
  return text;
}

}  // namespace veq
