/*
 * Checks the text form of a preset in both directions, without a file or a window.
 * BuildPresetValue turns settings into colon-separated band positions followed by the keyword
 * fields; ParsePresetValue reads such text into optional fields, where an empty one means that the
 * setting is to be kept. ReadPresetNumber is the strict number reader, and the remaining tests
 * cover rounding and the one-character range and low cut fields.
 */
#include "presets/preset_value.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace veq {
namespace {

PresetSettings ExampleSettings() {
  PresetSettings s;
  s.bands = {3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0,  0,  0,
             0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -2, -3, -4};
  s.lowCutMode = 0;
  s.rangeMode = 1;
  s.bandWidth = 12;
  s.masterGain = 7 / 5.0;  // the gain slider at 7
  return s;
}

TEST(PresetValueTest, BuildsTheStoredText) {
  EXPECT_EQ(BuildPresetValue(ExampleSettings()),
            "3:2:1:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:-1:-2:-3:-4:"
            "LowCut=0:Range=1:BandWidth=012:AudioGain=140");

  PresetSettings longest;
  longest.bands.fill(-12);
  longest.lowCutMode = 1;
  longest.rangeMode = 1;
  longest.bandWidth = 254;
  longest.masterGain = -10 / 5.0;
  const std::string text = BuildPresetValue(longest);
  // 32 bands of "-12:" take 128 characters, and the four keyword fields take 9, 8, 14 and 14 with
  // their colons, which makes 173.
  EXPECT_EQ(text.size(), 173u);
  EXPECT_TRUE(text.ends_with(":BandWidth=254:AudioGain=-200")) << text;

  // Every gain slider position gives a whole multiple of 20.
  for (int g = -10; g <= 10; ++g) {
    PresetSettings s;
    // Most fifths have no exact binary form, so each position is tried to show that the stored
    // number still comes out whole.
    s.masterGain = g / 5.0;
    EXPECT_TRUE(BuildPresetValue(s).ends_with(":AudioGain=" + std::to_string(g * 20))) << g;
  }
}

TEST(PresetValueTest, ParsingWhatWasBuiltGivesItBack) {
  const PresetFields fields = ParsePresetValue(BuildPresetValue(ExampleSettings()));
  EXPECT_EQ(fields.rangeOption, 1);
  EXPECT_EQ(fields.lowCutOption, 0);
  EXPECT_EQ(fields.bandWidth, 12);
  // The field holds the slider position, 140 / 20 = 7, and not the gain factor of 1.4.
  EXPECT_EQ(fields.gain, 7);
  for (int i = 0; i < kBandCount; ++i) EXPECT_EQ(fields.bands[i], ExampleSettings().bands[i]);
}

TEST(PresetValueTest, ReadsOnlyPlainDecimalNumbers) {
  struct Case {
    const char* text;
    std::optional<double> expected;
  };
  // The whole text has to be an optional minus, digits, and optionally a point with digits after
  // it. Anything left over, even a space or a colon, refuses the number.
  const Case cases[] = {
      {"12", 12},
      {"-3", -3},
      {"0", 0},
      {"007", 7},
      {"1.5", 1.5},
      {"-0.25", -0.25},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1.", std::nullopt},
      {".5", std::nullopt},
      {"12:", std::nullopt},
      {"1e3", std::nullopt},
      {"0x10", std::nullopt},
      {"1,5", std::nullopt},
      {"--1", std::nullopt},
      {"abc", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadPresetNumber(c.text), c.expected) << c.text;

  // 400 digits exceed what a double can hold. The text is still a valid number, so it reads as
  // infinity instead of being refused.
  const std::string huge(400, '9');
  EXPECT_EQ(ReadPresetNumber(huge), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ReadPresetNumber("-" + huge), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(ReadPresetNumber("0." + std::string(400, '0') + "1"), 0.0);
}

TEST(PresetValueTest, RoundsBandsAndBandwidthToEvenAndGainAwayFromZero) {
  struct Case {
    const char* number;
    int halfEven;      // as a band or the bandwidth
    const char* gain;  // AudioGain giving the same quotient after / 20
    int halfAway;
  };
  // Ties show the difference: 2.5 as a band goes to the even 2, while AudioGain=50 gives 50 / 20 =
  // 2.5 and goes to 3.
  const Case cases[] = {
      {"0.5", 0, "10", 1},     {"1.5", 2, "30", 2}, {"2.5", 2, "50", 3},     {"-0.5", 0, "-10", -1},
      {"-2.5", -2, "-50", -3}, {"2.6", 3, "52", 3}, {"-1.4", -1, "-28", -1},
  };
  for (const auto& c : cases) {
    const std::string number = c.number;
    const PresetFields fields =
        ParsePresetValue(number + ":BandWidth=" + number.substr(0, 3) + ":AudioGain=" + c.gain);
    EXPECT_EQ(fields.bands[0], c.halfEven) << c.number;
    // A longer number is cut by substr, "-0.5" to "-0.", and no longer reads, so the bandwidth is
    // checked for three-character numbers only.
    if (number.size() <= 3) {
      EXPECT_EQ(fields.bandWidth, c.halfEven) << c.number;
    }
    EXPECT_EQ(fields.gain, c.halfAway) << c.gain;
  }
  const PresetFields far = ParsePresetValue(std::string(400, '9') + ":-" + std::string(400, '9'));
  // Infinity has no int value, so the result stops at the limits of int.
  EXPECT_EQ(far.bands[0], std::numeric_limits<int>::max());
  EXPECT_EQ(far.bands[1], std::numeric_limits<int>::min());
}

TEST(PresetValueTest, OneCharacterFieldsFollowTheirTable) {
  struct Case {
    const char* text;
    std::optional<int> range;
    std::optional<int> lowCut;
  };
  // '0' and '1' choose that option, another digit gives no option, and a character that is not a
  // digit, or none at all, gives option 1. Keywords match in either case.
  const Case cases[] = {
      {"Range=1:LowCut=1", 1, 1},
      {"Range=0:LowCut=0", 0, 0},
      {"Range=7:LowCut=2", std::nullopt, std::nullopt},
      {"Range=x:LowCut=-", 1, 1},
      {"range=0:LOWCUT=0", 0, 0},
      {"LowCut=0:Range=", 1, 0},  // nothing after the keyword
      // Without the keyword the field starts at the keyword's length: character 6 for
      // "Range=" (here '0'), character 7 for "LowCut=" (here ':').
      {"1:2:30:4", 0, 1},
      {"1", 1, 1},
  };
  for (const auto& c : cases) {
    const PresetFields fields = ParsePresetValue(c.text);
    EXPECT_EQ(fields.rangeOption, c.range) << c.text;
    EXPECT_EQ(fields.lowCutOption, c.lowCut) << c.text;
  }
}

}  // namespace
}  // namespace veq
