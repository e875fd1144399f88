#include <gtest/gtest.h>

#include "core/band_feedback.h"
#include "core/colors.h"

namespace veq {
namespace {

TEST(BandFeedbackTest, ReadoutBarAndColourClasses) {
  struct Case {
    int range;
    int v;
    const char* value;
    double barOffset;  // bar end relative to the centre line
    std::optional<std::uint32_t> color;
  };
  const Case cases[] = {
      {0, -12, "Selected Frequency Value: 12db", -60, kRed},
      {0, -11, "Selected Frequency Value: 11db", -55, kRed},
      {0, -10, "Selected Frequency Value: 10db", -50, kYellow},
      {0, -6, "Selected Frequency Value: 6db", -30, kYellow},
      {0, -5, "Selected Frequency Value: 5db", -25, kGreen},
      {0, 0, "Selected Frequency Value: -0db", 0, kGreen},
      {0, 12, "Selected Frequency Value: -12db", 60, kGreen},
      {1, -6, "Selected Frequency Value: 6db", -60, kRed},
      {1, -5, "Selected Frequency Value: 5db", -50, kYellow},
      {1, -3, "Selected Frequency Value: 3db", -30, kYellow},
      {1, -2, "Selected Frequency Value: 2db", -20, kGreen},
      {1, 6, "Selected Frequency Value: -6db", 60, kGreen},
  };
  for (const auto& c : cases) {
    const int minimum = c.range == 0 ? -12 : -6;
    BandFeedback fb = ComputeBandFeedback(c.v, minimum, 15, 134, c.range, "40hz");
    SCOPED_TRACE(std::to_string(c.range) + " " + std::to_string(c.v));
    EXPECT_EQ(fb.frequencyCaption, "Selected Frequency: 40hz");
    EXPECT_EQ(fb.valueCaption, c.value);
    ASSERT_TRUE(fb.drawBar);
    EXPECT_DOUBLE_EQ(fb.barY2, 15 + 67);
    EXPECT_DOUBLE_EQ(fb.barY1 - fb.barY2, c.barOffset);
    EXPECT_EQ(fb.barColor, c.color);
  }
}

TEST(BandFeedbackTest, OtherRangeModesOnlyWriteTheReadout) {
  BandFeedback fb = ComputeBandFeedback(-4, -12, 15, 134, 2, "1K");
  EXPECT_EQ(fb.valueCaption, "Selected Frequency Value: 4db");
  EXPECT_FALSE(fb.drawBar);
  EXPECT_FALSE(fb.barColor.has_value());
}

TEST(GainFeedbackTest, ColourAndLength) {
  struct Case {
    int g;
    double length;  // x1 - centre
    std::optional<std::uint32_t> color;
  };
  const Case cases[] = {{-10, -125, kRed},    {-8, -100, kRed},    {-7, -87.5, kYellow},
                        {-6, -75, kYellow},   {-5, -62.5, kGreen}, {-1, -12.5, kGreen},
                        {0, 0, std::nullopt}, {1, 12.5, kGreen},   {5, 62.5, kGreen},
                        {6, 75, kYellow},     {7, 87.5, kYellow},  {8, 100, kRed},
                        {10, 125, kRed}};
  for (const auto& c : cases) {
    GainFeedback fb = ComputeGainFeedback(c.g, 696, 273);
    EXPECT_DOUBLE_EQ(fb.x2, 696 + 136.5) << c.g;
    EXPECT_DOUBLE_EQ(fb.x1 - (696 + 136.5), c.length) << c.g;
    EXPECT_EQ(fb.color, c.color) << c.g;
  }
}

}  // namespace
}  // namespace veq
