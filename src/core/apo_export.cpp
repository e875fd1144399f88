#include <cmath>
#include <cstdio>

#include "core/number_text.h"
#include "core/settings_export.h"

namespace veq {

std::string ApoConfiguration(const ChainModel& chain, int sampleRate) {
  char line[160];
  std::string text = "# Veltrano Graphic Equalizer settings as they run at " +
                     std::to_string(sampleRate) + " Hz\n";
  std::snprintf(line, sizeof line, "Preamp: %.4f dB\n",
                20 * std::log10(std::fabs(chain.masterGain)));
  text += line;
  int number = 0;
  for (const PeakingFilter& filter : chain.filters) {
    if (FateAt(filter, sampleRate) != FilterFate::Applied) continue;
    text += "Filter " + std::to_string(++number) + ": ON PK Fc " +
            ShortestDecimal(filter.frequencyHz) + " Hz Gain " + ShortestDecimal(filter.gainDb) +
            " dB BW Oct " + ShortestDecimal(filter.widthOctaves) + "\n";
  }
  return text;
}

}  // namespace veq
