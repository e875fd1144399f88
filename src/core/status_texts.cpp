#include "core/status_texts.h"

#include <cmath>
#include <cstdlib>

#include "core/number_text.h"

namespace veq {

namespace {

// The gain slider's position in percent of the source: position / 5 * 100, in the shortest
// decimal form ("120", "-60", "0").
std::string GainPercent(int gainPosition) {
  return ShortestDecimal(gainPosition / 5.0 * 100);
}

}  // namespace

std::string PresetStatusText(int preset) {
  return "Preset Settings: " + std::to_string(preset);
}

std::string RangeStatusText(int rangeMode) {
  return rangeMode != 0 ? "EQ Range: +/- 6 db" : "EQ Range: +/- 12 db";
}

std::string LowCutStatusText(int lowCutMode) {
  return lowCutMode != 0 ? "Low Cut Filter: Off" : "Low Cut Filter: On";
}

std::string IndicatorStatusText(bool shown) {
  return shown ? "Indicators: On" : "Indicators: Off";
}

std::string FrequencyStatusText(std::string_view bandLabel) {
  return "Selected Frequency: " + std::string(bandLabel);
}

std::string GainStatusText(int gainPosition) {
  return "Gain Settings " + GainPercent(gainPosition) + "% Of Source";
}

std::string BandWidthStatusText(int bandWidth) {
  return "Current Bandwidth: " + FormatThreeDigits(bandWidth) + " Hz";
}

std::string BandValueText(int position) {
  // The text of the position with its sign turned: "-7" reads "7", "3" and "0" read "-3" and
  // "-0".
  const std::string text = std::to_string(position);
  return text.front() == '-' ? "Selected Frequency Value: " + text.substr(1) + "db"
                             : "Selected Frequency Value: -" + text + "db";
}

std::string LevelMatchedStatusText(double correctionDb) {
  const long long tenths = std::llround(correctionDb * 10);
  const long long magnitude = std::llabs(tenths);
  const std::string sign = tenths > 0 ? "+" : (tenths < 0 ? "-" : "");
  return "Level matched: " + sign + std::to_string(magnitude / 10) + "." +
         std::to_string(magnitude % 10) + " dB";
}

std::string ScaleTopText(int rangeMode) {
  return rangeMode != 0 ? "+6db" : "+12db";
}

std::string ScaleBottomText(int rangeMode) {
  return rangeMode != 0 ? "-6db" : "-12db";
}

std::string BandWidthReadoutText(int bandWidth) {
  return "Current Bandwidth Settings: " + FormatThreeDigits(bandWidth) + " Hz";
}

std::string GainReadoutText(int gainPosition) {
  return "Gain:" + GainPercent(gainPosition) + "%";
}

}  // namespace veq
