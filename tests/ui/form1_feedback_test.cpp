#include <QTest>
#include <optional>

#include "form1_fixture.h"

namespace veq::test {
namespace {

const QColor kGreen(128, 255, 128);
const QColor kYellow(255, 255, 128);
const QColor kRed(255, 0, 0);

TEST_F(Form1Test, BandMovesShowReadoutBarAndColourInBothRanges) {
  struct Case {
    int range;
    int band;
    int value;
    const char* readout;
    double barOffset;  // the bar's moving end relative to the centre line
    QColor color;
  };
  const Case cases[] = {
      {0, 5, -12, "Selected Frequency Value: 12db", -60, kRed},
      {0, 5, -11, "Selected Frequency Value: 11db", -55, kRed},
      {0, 5, -10, "Selected Frequency Value: 10db", -50, kYellow},
      {0, 5, -6, "Selected Frequency Value: 6db", -30, kYellow},
      {0, 5, -5, "Selected Frequency Value: 5db", -25, kGreen},
      {0, 5, 0, "Selected Frequency Value: -0db", 0, kGreen},
      {0, 5, 12, "Selected Frequency Value: -12db", 60, kGreen},
      {0, 0, -12, "Selected Frequency Value: 12db", -60, kRed},
      {0, 31, 7, "Selected Frequency Value: -7db", 35, kGreen},
      {1, 5, -6, "Selected Frequency Value: 6db", -60, kRed},
      {1, 5, -5, "Selected Frequency Value: 5db", -50, kYellow},
      {1, 5, -3, "Selected Frequency Value: 3db", -30, kYellow},
      {1, 5, -2, "Selected Frequency Value: 2db", -20, kGreen},
      {1, 5, 0, "Selected Frequency Value: -0db", 0, kGreen},
      {1, 5, 6, "Selected Frequency Value: -6db", 60, kGreen},
      {1, 31, -6, "Selected Frequency Value: 6db", -60, kRed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.range) + "/" + std::to_string(c.band) + "/" +
                 std::to_string(c.value));
    if (App().state.RangeMode != c.range)
      QTest::mouseClick(&form->Option2(c.range), Qt::LeftButton);
    ASSERT_EQ(App().state.RangeMode, c.range);
    QSlider& slider = form->Slider1(c.band);
    if (slider.value() == c.value) slider.setValue(c.value == 0 ? 1 : 0);
    slider.setValue(c.value);

    const std::string label = c.band == 0 ? "19hz" : c.band == 5 ? "40hz" : "20K";
    EXPECT_EQ(form->Label7(4).text().toStdString(), "Selected Frequency: " + label);
    EXPECT_EQ(form->Label7(7).text(), c.readout);
    const QLineF bar = Bar(c.band);
    EXPECT_DOUBLE_EQ(bar.y2(), CentreLine());
    EXPECT_DOUBLE_EQ(bar.y1() - bar.y2(), c.barOffset);
    EXPECT_DOUBLE_EQ(bar.x1(), 20 + 30 * c.band);
    EXPECT_DOUBLE_EQ(bar.x2(), 20 + 30 * c.band);
    EXPECT_EQ(form->Line4(c.band).color, c.color);
  }
}

TEST_F(Form1Test, GainBarFollowsTheGainSlider) {
  struct Case {
    int gain;
    double length;  // from the slider's centre towards the thumb
    QColor color;
  };
  const Case cases[] = {{-6, -75, kYellow}, {0, 0, kYellow},   {10, 125, kRed},    {0, 0, kRed},
                        {6, 75, kYellow},   {-10, -125, kRed}, {-5, -62.5, kGreen}};
  const double centre = 696 + 273 / 2.0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    form->Slider2().setValue(c.gain);
    const QLineF bar = ClientPoints(form->Line10());
    EXPECT_DOUBLE_EQ(bar.x2(), centre);
    EXPECT_DOUBLE_EQ(bar.x1() - centre, c.length);
    EXPECT_DOUBLE_EQ(bar.y1(), 72);
    EXPECT_EQ(form->Line10().Color(), c.color);
  }
}

TEST_F(Form1Test, IndicatorSwitchHidesAndShowsTheBarsInTheirCurrentState) {
  QTest::mouseClick(&form->Check1(), Qt::LeftButton);
  ASSERT_FALSE(form->Check1().isChecked());
  EXPECT_EQ(form->Label7(3).text(), "Indicators: Off");
  for (int i = 0; i < kBandCount; ++i) EXPECT_FALSE(form->Line4(i).visible) << i;

  form->Slider1(8).setValue(-12);  // redrawn while hidden
  QTest::mouseClick(&form->Check1(), Qt::LeftButton);
  ASSERT_TRUE(form->Check1().isChecked());
  EXPECT_EQ(form->Label7(3).text(), "Indicators: On");
  for (int i = 0; i < kBandCount; ++i) EXPECT_TRUE(form->Line4(i).visible) << i;
  EXPECT_DOUBLE_EQ(Bar(8).y1() - Bar(8).y2(), -60);
  EXPECT_EQ(form->Line4(8).color, kRed);
}

}  // namespace
}  // namespace veq::test
