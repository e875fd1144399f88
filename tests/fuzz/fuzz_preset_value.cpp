// Fuzzes the reader of the stored preset value and its number fields, and checks that
// every value the program writes reads back to the same settings.
#include <fuzzer/FuzzedDataProvider.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "presets/preset_value.h"

namespace {

using veq::fuzz::Require;

// An unset option passes as well as 0 and 1, so a preset that leaves the option out is accepted.
bool IsOption(const std::optional<int>& option) {
  return !option || *option == 0 || *option == 1;
}

// A number field must agree with the C library's own reading of the same text.
void CheckNumber(const std::string& text) {
  const auto number = veq::ReadPresetNumber(text);
  if (!number) return;
  // The empty test is needed because find_first_not_of also returns npos for empty text. The
  // character set keeps out forms strtod would take, such as exponents, hex, "inf" and leading
  // blanks, and a NUL byte, at which c_str() would end early.
  Require(!text.empty() && text.find_first_not_of("-.0123456789") == std::string::npos,
          "a number holds only a sign, digits and a point");
  const double expected = std::strtod(text.c_str(), nullptr);
  if (std::isinf(*number)) {
    Require(std::isinf(expected) && std::signbit(expected) == std::signbit(*number),
            "an infinite number overflows the C reading too");
  } else if (*number == 0) {
    // A text such as "0." with 309 zeros and then a 1 is about 1e-310, which strtod may return as
    // a subnormal, so any reading below DBL_MIN counts as zero.
    Require(std::fabs(expected) < DBL_MIN, "a zero number is zero or underflows");
  } else {
    Require(*number == expected, "a number reads as the C library reads it");
  }
}

void CheckParse(std::string_view text) {
  const veq::PresetFields fields = veq::ParsePresetValue(text);
  Require(IsOption(fields.rangeOption) && IsOption(fields.lowCutOption),
          "an option field selects option 0 or 1");
  // Three characters hold -99 to 999, four characters with the division by 20 give -50
  // to 500.
  if (fields.bandWidth) Require(*fields.bandWidth >= -99 && *fields.bandWidth <= 999, "bandwidth");
  if (fields.gain) Require(*fields.gain >= -50 && *fields.gain <= 500, "gain");

  // The band fields are the ':'-separated fields in order.
  std::vector<std::string_view> parts;
  // The break comes after the push, so the last field is kept: "1::3" gives "1", "" and "3", and
  // empty text gives one empty field.
  for (std::size_t start = 0;;) {
    const std::size_t colon = text.find(':', start);
    parts.push_back(text.substr(start, colon == std::string_view::npos ? colon : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  for (std::size_t i = 0; i < fields.bands.size(); ++i) {
    if (i >= parts.size()) {
      Require(!fields.bands[i], "a missing band field leaves the band alone");
      continue;
    }
    const std::string part(parts[i]);
    Require(fields.bands[i].has_value() == veq::ReadPresetNumber(part).has_value(),
            "a band is set exactly when its field is a number");
    int whole = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), whole);
    // Text that from_chars stops inside, such as "12.5", or that overflows int is left out here,
    // since it has no whole value to compare.
    if (error == std::errc() && end == part.data() + part.size()) {
      Require(fields.bands[i] == whole, "a whole band number is taken as it is");
    }
  }
}

void CheckRoundTrip(FuzzedDataProvider& provider) {
  veq::PresetSettings settings;
  for (int& band : settings.bands) band = provider.ConsumeIntegral<int>();
  settings.lowCutMode = provider.ConsumeBool() ? 1 : 0;
  settings.rangeMode = provider.ConsumeBool() ? 1 : 0;
  settings.bandWidth = provider.ConsumeIntegralInRange(0, 999);
  // Every gain slider position whose percentage fits the four-character field.
  const int gain = provider.ConsumeIntegralInRange(-49, 499);
  // Dividing by 5 makes the percentage 20 times the position: 499 gives 9980 and -49 gives -980,
  // while 500 or -50 would need five characters.
  settings.masterGain = gain / 5.0;

  const veq::PresetFields fields = veq::ParsePresetValue(veq::BuildPresetValue(settings));
  // An unset optional never equals an int, so a field that fails to read back fails here too.
  Require(fields.lowCutOption == settings.lowCutMode, "low cut reads back");
  Require(fields.rangeOption == settings.rangeMode, "range reads back");
  Require(fields.bandWidth == settings.bandWidth, "bandwidth reads back");
  Require(fields.gain == gain, "gain reads back");
  for (std::size_t i = 0; i < settings.bands.size(); ++i) {
    Require(fields.bands[i] == settings.bands[i], "band reads back");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckNumber(text);
  CheckParse(text);
  // The provider starts again on the same bytes and still returns values once they run out, so
  // even an empty input runs the round trip.
  FuzzedDataProvider provider(data, size);
  CheckRoundTrip(provider);
  return 0;
}
