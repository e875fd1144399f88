#include "presets/preset_value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "core/number_text.h"

namespace veq {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// 1-based position of the first occurrence of `keyword`, letters compared without
// regard to case; 0 when it does not occur.
std::size_t FindNoCase(std::string_view text, std::string_view keyword) {
  const auto it = std::search(text.begin(), text.end(), keyword.begin(), keyword.end(),
                              [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
  return it == text.end() ? 0 : static_cast<std::size_t>(it - text.begin()) + 1;
}

// The `width` characters after the keyword. A missing keyword counts as position 0, so
// the field then starts at the keyword's length (1-based), as the stored format's
// reader always did.
std::string_view KeywordField(std::string_view text, std::string_view keyword, std::size_t width) {
  const std::size_t start = FindNoCase(text, keyword) + keyword.size() - 1;
  if (start >= text.size()) return {};
  return text.substr(start, width);
}

// "1" and "0" pick that option, another digit keeps the selection, anything else
// (or nothing) picks option 1.
std::optional<int> OptionFromField(std::string_view field) {
  if (field.empty()) return 1;
  const char c = field.front();
  if (c == '0') return 0;
  if (IsDigit(c) && c != '1') return std::nullopt;
  return 1;
}

double RoundHalfEven(double x) {
  if (std::fabs(x - std::trunc(x)) == 0.5) return 2.0 * std::round(x / 2.0);
  return std::round(x);
}

int ClampToInt(double x) {
  return static_cast<int>(std::clamp(x, static_cast<double>(std::numeric_limits<int>::min()),
                                     static_cast<double>(std::numeric_limits<int>::max())));
}

std::optional<int> HalfEvenField(std::string_view field) {
  const auto number = ReadPresetNumber(field);
  if (!number) return std::nullopt;
  return ClampToInt(RoundHalfEven(*number));
}

std::vector<std::string_view> SplitFields(std::string_view text) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = text.find(':', start);
    fields.push_back(text.substr(start, colon - start));
    if (colon == std::string_view::npos) return fields;
    start = colon + 1;
  }
}

}  // namespace

std::string BuildPresetValue(const PresetSettings& settings) {
  std::string value;
  for (int band : settings.bands) value.append(std::to_string(band)).append(":");
  value.append("LowCut=").append(std::to_string(settings.lowCutMode));
  value.append(":Range=").append(std::to_string(settings.rangeMode));
  value.append(":BandWidth=").append(FormatThreeDigits(settings.bandWidth));
  value.append(":AudioGain=").append(ShortestDecimal(settings.masterGain * 100));
  return value;
}

std::optional<double> ReadPresetNumber(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  const std::size_t integerStart = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  const std::size_t integerEnd = i;
  if (integerEnd == integerStart) return std::nullopt;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fractionStart = ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i == fractionStart) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;

  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) {
    // Too many digits for a double: huge when the whole part has a non-zero digit,
    // otherwise a tiny fraction.
    const std::string_view whole = text.substr(integerStart, integerEnd - integerStart);
    if (whole.find_first_not_of('0') == std::string_view::npos) return 0.0;
    return text.front() == '-' ? -HUGE_VAL : HUGE_VAL;
  }
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

PresetFields ParsePresetValue(std::string_view text) {
  PresetFields fields;
  fields.rangeOption = OptionFromField(KeywordField(text, "Range=", 1));
  fields.lowCutOption = OptionFromField(KeywordField(text, "LowCut=", 1));
  fields.bandWidth = HalfEvenField(KeywordField(text, "BandWidth=", 3));
  if (const auto gain = ReadPresetNumber(KeywordField(text, "AudioGain=", 4))) {
    // std::round takes halves away from zero.
    fields.gain = ClampToInt(std::round(*gain / 20));
  }
  const std::vector<std::string_view> parts = SplitFields(text);
  for (std::size_t i = 0; i < fields.bands.size() && i < parts.size(); ++i) {
    fields.bands[i] = HalfEvenField(parts[i]);
  }
  return fields;
}

}  // namespace veq
