#include "core/target_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace veq {
namespace {

constexpr double kHalfRoot = 0.70710678118654752;

// The cookbook's Q of a shelf with slope S, written out here on its own.
double QOfSlope(double gainDb, double slope) {
  const double a = std::pow(10.0, gainDb / 40);
  return 1 / std::sqrt((a + 1 / a) * (1 / slope - 1) + 2);
}

TEST(TargetReaderTest, ReadsEachKindOfFilterLine) {
  using enum TargetFilterShape;
  struct Case {
    std::string line;
    TargetFilter filter;
  } const cases[] = {
      {"Filter 1: ON PK Fc 105 Hz Gain 6.5 dB Q 0.70", {Peaking, 105, 6.5, 0.7, 0}},
      {"Filter: ON PEQ Fc 1000 Hz Gain -3 dB BW Oct 1.5", {Peaking, 1000, -3, 0, 1.5}},
      // Keywords in any case, a decimal comma, a plus sign, blanks and tabs between fields.
      {"filter 12: on pk fc 2500 hz gain +2,5 db q 1,41", {Peaking, 2500, 2.5, 1.41, 0}},
      {"Filter  7:\tON  PK   Fc 50 Hz  Gain -1 dB  Q 2", {Peaking, 50, -1, 2, 0}},
      {"Filter 8: ON PK Fc 50 Gain -1 Q 2", {Peaking, 50, -1, 2, 0}},
      {"Filter 9: ON PK Fc .5 Hz Gain 1. dB Q 3", {Peaking, 0.5, 1, 3, 0}},
      // Shelves at their mid-gain point, with a Q or the cookbook's steepest slope.
      {"Filter 2: ON LSC Fc 105.0 Hz Gain 2.0 dB Q 0.70", {LowShelf, 105, 2, 0.7, 0}},
      {"Filter 3: ON HSC Fc 10000 Hz Gain -7 dB", {HighShelf, 10000, -7, kHalfRoot, 0}},
      // Shelves at a corner: 12 dB per octave, whose mid-gain point lies a quarter of the gain
      // (in 20 dB decades) inside the shelf; at 6 dB per octave half the gain.
      {"Filter 4: ON LS Fc 100 Hz Gain 8 dB", {LowShelf, 100 * std::pow(10, 0.1), 8, kHalfRoot, 0}},
      {"Filter 5: ON HS 6dB Fc 8000 Hz Gain -4 dB",
       {HighShelf, 8000 / std::pow(10, 0.1), -4, QOfSlope(-4, 0.5), 0}},
      {"Filter 6: ON LS 12dB Fc 100 Hz Gain -6 dB Q 0.5",
       {LowShelf, 100 * std::pow(10, 6.0 / 80), -6, 0.5, 0}},
  };
  for (const Case& c : cases) {
    const TargetRead read = ReadTarget(c.line);
    ASSERT_TRUE(read.target) << c.line << ": " << DescribeRefusal(*read.refusal);
    ASSERT_EQ(read.target->filters.size(), 1u) << c.line;
    const TargetFilter& f = read.target->filters[0];
    EXPECT_EQ(f.shape, c.filter.shape) << c.line;
    EXPECT_NEAR(f.centreHz, c.filter.centreHz, 1e-9 * c.filter.centreHz) << c.line;
    EXPECT_DOUBLE_EQ(f.gainDb, c.filter.gainDb) << c.line;
    EXPECT_NEAR(f.q, c.filter.q, 1e-12) << c.line;
    EXPECT_DOUBLE_EQ(f.bandwidthOctaves, c.filter.bandwidthOctaves) << c.line;
    EXPECT_TRUE(read.skipped.empty()) << c.line;
  }
}

TEST(TargetReaderTest, ReadsPreampsAndGraphicCurvesAndAddsThemUp) {
  const TargetRead read = ReadTarget(
      "\xEF\xBB\xBF# AutoEq's files hold no comments, but Equalizer APO's do\r\n"
      "Preamp: -6.1 dB\r\n"
      "\r\n"
      "  preamp: 2,5\r\n"
      "GraphicEQ: 20 -1,5; 25,5 2; 16000 -0.4;\r\n"
      "GraphicEQ: 1000 3\n"
      "Filter 1: ON PK Fc 1000 Hz Gain 1 dB Q 1\r");
  ASSERT_TRUE(read.target) << DescribeRefusal(*read.refusal);
  EXPECT_DOUBLE_EQ(read.target->preampDb, -3.6);
  ASSERT_EQ(read.target->graphicEqs.size(), 2u);
  const std::vector<GraphicEqPoint>& points = read.target->graphicEqs[0];
  ASSERT_EQ(points.size(), 3u);
  EXPECT_DOUBLE_EQ(points[0].hz, 20);
  EXPECT_DOUBLE_EQ(points[0].db, -1.5);
  EXPECT_DOUBLE_EQ(points[1].hz, 25.5);
  EXPECT_DOUBLE_EQ(points[1].db, 2);
  EXPECT_DOUBLE_EQ(points[2].db, -0.4);
  EXPECT_EQ(read.target->filters.size(), 1u);
}

TEST(TargetReaderTest, SkipsFiltersThatAreOffOrOfOtherKindsAndNamesThem) {
  const TargetRead read = ReadTarget(
      "Preamp: -3 dB\n"
      "Filter 1: ON PK Fc 100 Hz Gain 2 dB Q 1\n"
      "Filter 2: OFF PK Fc 400 Hz Gain -1.5 dB Q 1.00\n"
      "Filter 3: ON LP Fc 18000 Hz\n"
      "Filter 4: ON None\n"
      "Filter 5: ON NO Fc 50 Hz\n");
  ASSERT_TRUE(read.target) << DescribeRefusal(*read.refusal);
  EXPECT_EQ(read.target->filters.size(), 1u);
  EXPECT_EQ(read.skipped, (std::vector<std::string>{
                              "line 3: Filter 2 is OFF",
                              "line 4: Filter 3 is LP (a low-pass): only peaking and shelving "
                              "filters are read",
                              "line 5: Filter 4 is NONE (no filter): only peaking and shelving "
                              "filters are read",
                              "line 6: Filter 5 is NO (a notch): only peaking and shelving "
                              "filters are read",
                          }));
}

TEST(TargetReaderTest, RefusesAMalformedLineWithTheReason) {
  struct Case {
    std::string line;
    std::string reason;
  } const cases[] = {
      {"Preamp:", "Preamp needs a gain in dB"},
      {"Preamp: dB", "the gain 'dB' is not a number"},
      {"Preamp: -6.1 dB extra", "unexpected 'extra' after the gain"},
      {"Filter 1: PK Fc 100 Hz Gain 1 dB Q 1", "a filter line goes on with ON or OFF"},
      {"Filter 1: ON", "the filter has no type"},
      {"Filter 1: ON XYZ Fc 100 Hz Gain 1 dB Q 1", "unknown filter type 'XYZ'"},
      {"Filter 1: ON PK Fc abc Hz Gain 1 dB Q 1", "the frequency 'abc' is not a number"},
      // No exponents, one decimal separator, no infinities.
      {"Filter 1: ON PK Fc 1e3 Hz Gain 1 dB Q 1", "the frequency '1e3' is not a number"},
      {"Filter 1: ON PK Fc 1.000,5 Hz Gain 1 dB Q 1", "the frequency '1.000,5' is not a number"},
      {"Filter 1: ON PK Fc inf Hz Gain 1 dB Q 1", "the frequency 'inf' is not a number"},
      {"Filter 1: ON PK Fc 100 Hz Gain - dB Q 1", "the gain '-' is not a number"},
      {"Filter 1: ON PK Fc 0 Hz Gain 1 dB Q 1", "the frequency must be above 0 Hz and up to 1 MHz"},
      {"Filter 1: ON PK Fc -50 Hz Gain 1 dB Q 1",
       "the frequency must be above 0 Hz and up to 1 MHz"},
      {"Filter 1: ON PK Fc 2000000 Hz Gain 1 dB Q 1",
       "the frequency must be above 0 Hz and up to 1 MHz"},
      // Limits that keep every response finite.
      {"Filter 1: ON PK Fc 100 Hz Gain -100.5 dB Q 1", "the gain is beyond +/-100 dB"},
      {"Filter 1: ON PK Fc 100 Hz Gain 1 dB Q 1001", "Q must be above 0 and up to 1000"},
      {"Filter 1: ON PK Fc 100 Hz Gain 1 dB BW Oct 101", "BW Oct must be above 0 and up to 100"},
      {"Preamp: 120 dB", "the gain 120 dB is beyond +/-100 dB"},
      {"GraphicEQ: 20 -1; 30 999", "the gain 999 dB is beyond +/-100 dB"},
      {"Filter 1: ON PK Gain 1 dB Q 1", "the filter has no Fc"},
      {"Filter 1: ON PK Fc 100 Hz Q 1", "the filter has no Gain"},
      {"Filter 1: ON PK Fc 100 Hz Gain 1 dB", "a peaking filter needs Q or BW Oct"},
      {"Filter 1: ON PK Fc 100 Hz Gain 1 dB Q 0", "Q must be above 0 and up to 1000"},
      {"Filter 1: ON PK Fc 100 Hz Gain 1 dB BW Oct -1", "BW Oct must be above 0 and up to 100"},
      {"Filter 1: ON PK Fc 100 Hz Gain 1 dB Q 1 BW Oct 1", "Q and BW Oct are both given"},
      {"Filter 1: ON PK Fc 100 Hz Gain 1 dB BW 1", "BW is read in octaves, as BW Oct 1.5"},
      {"Filter 1: ON LSC Fc 100 Hz Gain 1 dB BW Oct 1", "a shelf takes Q, not BW Oct"},
      {"Filter 1: ON PK Fc 100 Hz Fc 200 Hz Gain 1 dB Q 1", "Fc is given twice"},
      {"Filter 1: ON PK Fc 100 Hz Gain 1 dB Q", "Q has no value"},
      {"Filter 1: ON PK Fc 100 kHz Gain 1 dB Q 1", "unexpected 'kHz'"},
      {"Filter 1: ON LSC 6dB Fc 100 Hz Gain 1 dB", "unexpected '6dB'"},
      {"Filter x: ON PK Fc 100 Hz Gain 1 dB Q 1",
       "'Filter x:' is not a Preamp, Filter or GraphicEQ line"},
      {"Channel: L", "'Channel:' is not a Preamp, Filter or GraphicEQ line"},
      {"Room EQ V5.19", "not a Preamp, Filter or GraphicEQ line"},
      {"GraphicEQ:", "GraphicEQ holds no points"},
      {"GraphicEQ: 20 -1; 30", "the point '30' is not a frequency and a gain separated by a blank"},
      {"GraphicEQ: 20 -1 5",
       "the point '20 -1 5' is not a frequency and a gain separated by a blank"},
      {"GraphicEQ: 20 x", "the gain 'x' is not a number"},
      {"GraphicEQ: 0 -1", "the frequency 0 Hz is not above 0 Hz and up to 1 MHz"},
      {"GraphicEQ: 20 -1; 20 -2", "the frequencies must rise: 20 Hz follows a higher or equal one"},
      {"GraphicEQ: 20 -1; 10 -2", "the frequencies must rise: 10 Hz follows a higher or equal one"},
  };
  for (const Case& c : cases) {
    const TargetRead read = ReadTarget("Preamp: -1 dB\n" + c.line + "\nGraphicEQ: 20 0\n");
    ASSERT_FALSE(read.target) << c.line;
    ASSERT_TRUE(read.refusal) << c.line;
    EXPECT_EQ(read.refusal->line, 2) << c.line;
    EXPECT_EQ(read.refusal->text, c.line) << c.line;
    EXPECT_EQ(read.refusal->reason, c.reason) << c.line;
  }
}

TEST(TargetReaderTest, NamesTheRefusedLineAsTheFileHasIt) {
  const TargetRead read =
      ReadTarget("Preamp: -6 dB\r\n\r\n   Filter 2: ON PK Fc 1OO Hz Gain 1 dB Q 1   \r\n");
  ASSERT_TRUE(read.refusal);
  EXPECT_EQ(
      DescribeRefusal(*read.refusal),
      "line 3 (Filter 2: ON PK Fc 1OO Hz Gain 1 dB Q 1): the frequency '1OO' is not a number");
  // A very long line is shown cut.
  const std::string longLine = "GraphicEQ: " + std::string(200, '9') + " x";
  const TargetRead cut = ReadTarget(longLine);
  ASSERT_TRUE(cut.refusal);
  EXPECT_EQ(DescribeRefusal(*cut.refusal).rfind("line 1 (" + longLine.substr(0, 80) + "...): ", 0),
            0u);
}

TEST(TargetReaderTest, RefusesATextThatShapesNothing) {
  for (const char* text : {"", "\n\n# nothing but a comment\n", "Preamp: -3 dB\n",
                           "Preamp: -3 dB\nFilter 1: OFF PK Fc 100 Hz Gain 2 dB Q 1\n"}) {
    const TargetRead read = ReadTarget(text);
    EXPECT_FALSE(read.target) << text;
    ASSERT_TRUE(read.refusal) << text;
    EXPECT_EQ(read.refusal->line, 0) << text;
    EXPECT_EQ(DescribeRefusal(*read.refusal), "no filter and no GraphicEQ curve to fit") << text;
  }
}

}  // namespace
}  // namespace veq
