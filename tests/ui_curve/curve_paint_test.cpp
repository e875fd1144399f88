// The response curve as the band panel draws it, read back from its pixels in the columns
// of panel background between the sliders.
#include <QTest>
#include <cmath>

#include "curve_fixture.h"
#include "platform/slider_style.h"

namespace veq::test {
namespace {

constexpr double kTolerancePixels = 1.5;

TEST_F(CurveTest, TheScaleIsTheThumbsTravelAndMatchesTheIndicatorBars) {
  const CurveScale scale = Scale();
  const double centre = form->Line1().points.y1() + 2;  // the border's 2 pixels
  EXPECT_NEAR((scale.topY + scale.bottomY) / 2, centre, 0.5) << "0 dB on the centre line";
  // A band at the top or the bottom draws its bar to the end of the same scale.
  form->Slider1(5).setValue(form->Slider1(5).minimum());
  EXPECT_NEAR(Bar(5).y1() + 2, scale.topY, 1);
  form->Slider1(5).setValue(form->Slider1(5).maximum());
  EXPECT_NEAR(Bar(5).y1() + 2, scale.bottomY, 1);
}

TEST_F(CurveTest, AFlatChainLiesUnderTheCentreLine) {
  const QImage image = PanelImage();
  const double centre = form->Line1().points.y1() + 2;
  // Beside the centre line's left end the curve shows; over the panel the line covers it.
  EXPECT_NEAR(CurveY(image, 4, kCurveColor), centre, kTolerancePixels);
  for (int band : {3, 15, 28}) {
    const int x = GapX(band);
    EXPECT_TRUE(std::isnan(CurveY(image, x, kCurveColor))) << x;
    EXPECT_EQ(image.pixelColor(x, static_cast<int>(centre)), form->Line1().color) << x;
  }
}

TEST_F(CurveTest, ABoostedBandRaisesTheCurveAroundItsColumn) {
  form->Slider1(16).setValue(-12);  // 500 Hz up 12 dB
  form->Slider1(24).setValue(8);    // 4 kHz down 8 dB
  const QImage image = PanelImage();
  const double centre = form->Line1().points.y1() + 2;
  for (int band : {13, 14, 15, 16, 17, 22, 23, 24, 25}) {
    const int x = GapX(band);
    const double y = CurveY(image, x, kCurveColor);
    EXPECT_NEAR(y, ExpectedY(x), kTolerancePixels) << "band " << band;
  }
  EXPECT_LT(CurveY(image, GapX(16), kCurveColor), centre - 40) << "well above the line";
  EXPECT_GT(CurveY(image, GapX(24), kCurveColor), centre + 20) << "below it";
  EXPECT_TRUE(std::isnan(CurveY(image, GapX(16), kCurveClippedColor)));
}

TEST_F(CurveTest, TheNarrowRangeUsesTheSixDbScale) {
  QTest::mouseClick(&form->Option2(1), Qt::LeftButton);
  form->Slider1(10).setValue(-6);  // 125 Hz up 6 dB, the top of this range
  form->Slider1(20).setValue(3);   // 1.6 kHz down 3 dB
  const QImage image = PanelImage();
  const CurveScale scale = Scale();
  ASSERT_EQ(scale.limitDb, 6);
  for (int band : {9, 10, 19, 20}) {
    const int x = GapX(band);
    EXPECT_NEAR(CurveY(image, x, kCurveColor), ExpectedY(x), kTolerancePixels) << band;
  }
  // The 6 dB boost reaches the top of the travel between its neighbouring sliders.
  EXPECT_NEAR(ExpectedY(GapX(9)) + ExpectedY(GapX(10)), 2 * scale.topY, 30);
}

TEST_F(CurveTest, AHugeGainIsHeldAtTheTopInTheWarningColour) {
  form->Slider3().setValue(10);
  SetAllBands(-6);  // every band up 6 dB over ten octaves: far above the scale
  const QImage image = PanelImage();
  const double top = Scale().topY;
  for (int band : {0, 8, 16, 24, 30}) {
    const int x = GapX(band);
    EXPECT_NEAR(CurveY(image, x, kCurveClippedColor), top, kTolerancePixels) << band;
    EXPECT_TRUE(std::isnan(CurveY(image, x, kCurveColor))) << band;
  }
}

TEST_F(CurveTest, ADeepCutIsHeldAtTheBottomAndTheRestStaysBlue) {
  form->Slider3().setValue(3);
  for (int band = 0; band < 16; ++band) form->Slider1(band).setValue(12);  // lows cut 12 dB
  form->Slider1(28).setValue(-6);                                          // 10 kHz up 6 dB
  const QImage image = PanelImage();
  EXPECT_NEAR(CurveY(image, GapX(6), kCurveClippedColor), Scale().bottomY, kTolerancePixels);
  EXPECT_TRUE(std::isnan(CurveY(image, GapX(6), kCurveColor)));
  const int high = GapX(28);
  EXPECT_NEAR(CurveY(image, high, kCurveColor), ExpectedY(high), kTolerancePixels);
}

TEST_F(CurveTest, FollowsTheGainAndEveryRebuild) {
  form->Slider2().setValue(10);  // master gain 2: +6 dB everywhere
  QImage image = PanelImage();
  const double centre = form->Line1().points.y1() + 2;
  const CurveScale scale = Scale();
  const double sixDb = centre - 6 * (scale.bottomY - scale.topY) / 24;
  EXPECT_NEAR(CurveY(image, GapX(12), kCurveColor), sixDb, kTolerancePixels);

  form->Slider2().setValue(5);
  form->Slider1(12).setValue(-6);
  image = PanelImage();
  EXPECT_NEAR(CurveY(image, GapX(12), kCurveColor), ExpectedY(GapX(12)), kTolerancePixels);
  form->Slider1(12).setValue(0);
  image = PanelImage();
  EXPECT_TRUE(std::isnan(CurveY(image, GapX(12), kCurveColor))) << "back under the line";
}

TEST_F(CurveTest, TheRangeAloneRescalesTheCurve) {
  form->Slider2().setValue(10);  // +6.02 dB: half way up the 12 dB scale
  const int x = GapX(20);
  EXPECT_NEAR(CurveY(PanelImage(), x, kCurveColor), ExpectedY(x), kTolerancePixels);
  // No band moves (all stand at 0), yet the gain now lies just above the 6 dB scale.
  QTest::mouseClick(&form->Option2(1), Qt::LeftButton);
  const QImage image = PanelImage();
  EXPECT_NEAR(CurveY(image, x, kCurveClippedColor), Scale().topY, kTolerancePixels);
  EXPECT_TRUE(std::isnan(CurveY(image, x, kCurveColor)));
}

TEST_F(CurveTest, TheLowCutShowsFromTheNextRebuild) {
  const int low = 4;  // beside the centre line's left end, below the first band
  QTest::mouseClick(&form->Option3(0), Qt::LeftButton);
  const double centre = form->Line1().points.y1() + 2;
  EXPECT_NEAR(CurveY(PanelImage(), low, kCurveColor), centre, kTolerancePixels)
      << "the EQ string has no low cut yet";
  form->Slider1(20).setValue(1);
  EXPECT_NEAR(CurveY(PanelImage(), low, kCurveColor), ExpectedY(low), kTolerancePixels);
  EXPECT_GT(ExpectedY(low), centre + 10) << "the low cut lowers the bottom end";
}

// At 44.1 kHz bandwidth 208 is too wide for the 20 kHz band, which Preview and Save As then
// leave out: its +6 dB is not drawn, while the 16 kHz band's +3 dB (as wide, so nearly flat)
// is.
TEST_F(CurveTest, AFilterLeftOutIsLeftOutOfTheCurve) {
  form->Slider3().setValue(208);
  form->Slider1(30).setValue(-3);
  form->Slider1(31).setValue(-6);
  const QImage image = PanelImage();
  const CurveScale scale = Scale();
  for (int band : {2, 12, 22, 29}) {
    const int x = GapX(band);
    EXPECT_NEAR(ExpectedY(x), YForDb(scale, 3), 0.5) << band;
    EXPECT_NEAR(CurveY(image, x, kCurveColor), ExpectedY(x), kTolerancePixels) << band;
  }
}

TEST_F(CurveTest, DrawingLeavesEveryControlOfThePanelInPlace) {
  struct Place {
    QWidget* widget;
    QRect geometry;
    bool visible;
  };
  std::vector<Place> before;
  for (QWidget* child : form->Picture1(0).findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    before.push_back({child, child->geometry(), child->isVisible()});
  }
  form->Slider3().setValue(10);
  SetAllBands(-6);
  PanelImage();
  EXPECT_EQ(form->Picture1(0).findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(),
            before.size());
  for (const Place& p : before) {
    EXPECT_EQ(p.widget->geometry(), p.geometry);
    EXPECT_EQ(p.widget->isVisible(), p.visible);
  }
  // A slider still takes its own clicks: a click at the top of its travel moves it up.
  QSlider& slider = form->Slider1(7);
  const QPointF top = ThumbCentreAt(slider, slider.minimum());
  QTest::mouseClick(&slider, Qt::LeftButton, {}, top.toPoint());
  EXPECT_LT(slider.value(), -6);
}

}  // namespace
}  // namespace veq::test
