// The band panel repaints only what a change touches. What the window then shows must be
// what a full repaint draws: the window's pixels as last put on the screen are compared
// with a fresh drawing of the whole window after each step a user takes.
#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "curve_fixture.h"
#include "platform/slider_style.h"

namespace veq::test {
namespace {

class IncrementalPaintTest : public CurveTest {
 protected:
  // Pixels of the window that differ between the screen and a full repaint.
  int StalePixels() const {
    QApplication::processEvents();
    const QImage shown =
        form->screen()->grabWindow(form->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage full = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.size(), full.size());
    if (shown.size() != full.size()) return -1;
    int stale = 0;
    for (int y = 0; y < full.height(); ++y) {
      for (int x = 0; x < full.width(); ++x) stale += shown.pixel(x, y) != full.pixel(x, y);
    }
    return stale;
  }

  void DragThumb(QSlider& slider, QPoint by) {
    const QPoint start = ThumbCentreAt(slider, slider.value()).toPoint();
    QTest::mousePress(&slider, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 4; ++step) QTest::mouseMove(&slider, start + by * step / 4);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, start + by);
  }
};

TEST_F(IncrementalPaintTest, TheScreenMatchesAFullRepaintAfterEveryStep) {
  ASSERT_EQ(StalePixels(), 0) << "as the window first shows";
  struct Step {
    std::string name;
    std::function<void()> take;
  };
  const std::vector<Step> steps = {
      {"a band dragged up",
       [&] {
         DragThumb(form->Slider1(16), {0, -40});
       }},
      {"the next band pulled down by keys",
       [&] {
         for (int i = 0; i < 5; ++i) QTest::keyClick(&form->Slider1(17), Qt::Key_Down);
       }},
      {"a low band up",
       [&] {
         DragThumb(form->Slider1(1), {0, -30});
       }},
      {"the bandwidth dragged wider",
       [&] {
         DragThumb(form->Slider3(), {60, 0});
       }},
      {"the gain raised",
       [&] {
         DragThumb(form->Slider2(), {50, 0});
       }},
      {"the narrow range", [&] { QTest::mouseClick(&form->Option2(1), Qt::LeftButton); }},
      {"the bandwidth back",
       [&] {
         DragThumb(form->Slider3(), {-60, 0});
       }},
      {"the indicator bars off", [&] { QTest::mouseClick(&form->Check1(), Qt::LeftButton); }},
      {"the indicator bars on", [&] { QTest::mouseClick(&form->Check1(), Qt::LeftButton); }},
      {"the wide range", [&] { QTest::mouseClick(&form->Option2(0), Qt::LeftButton); }},
      {"a high band down",
       [&] {
         DragThumb(form->Slider1(29), {0, 45});
       }},
  };
  for (const Step& step : steps) {
    step.take();
    EXPECT_EQ(StalePixels(), 0) << "after " << step.name;
  }
}

TEST_F(IncrementalPaintTest, EveryTickOfTheGlideLeavesNothingStale) {
  for (int i = 0; i < kBandCount; ++i) form->Slider1(i).setValue(i % 3 == 0 ? 12 : -9);
  ASSERT_EQ(StalePixels(), 0);
  // The glide's ticks one after the other, each looked at once it has been painted (a
  // running timer could tick again between the two pictures).
  form->StartGlide();
  form->Timer3().stop();
  for (int tick = 1; tick <= 33; ++tick) {
    form->Timer3_Timer();
    EXPECT_EQ(StalePixels(), 0) << "tick " << tick;
  }
  for (int i = 0; i < kBandCount; ++i) EXPECT_EQ(form->Slider1(i).value(), 0) << "band " << i;
}

}  // namespace
}  // namespace veq::test
