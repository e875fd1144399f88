// Sliders draw through SliderStyle, which only changes how the style's cached pixmaps are
// blitted: a slider drawn with it must look exactly as a plain QSlider of the application's
// style.
#include "platform/slider_style.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <vector>

namespace veq {
namespace {

struct SliderDesign {
  const char* name;
  Qt::Orientation orientation;
  QSize size;
  int minimum, maximum, tickInterval;
};

// The band sliders and the bandwidth slider as the main window has them.
const SliderDesign kDesigns[] = {
    {"band", Qt::Vertical, {20, 134}, -12, 12, 2},
    {"bandwidth", Qt::Horizontal, {249, 33}, 1, 254, 15},
};

void Configure(QSlider& slider, const SliderDesign& design, QPoint place) {
  slider.setGeometry(QRect(place, design.size));
  slider.setRange(design.minimum, design.maximum);
  slider.setTickInterval(design.tickInterval);
  slider.setTickPosition(QSlider::TicksBelow);
  if (design.orientation == Qt::Vertical) {
    slider.setInvertedAppearance(true);
    slider.setInvertedControls(true);
  }
  QPalette palette = slider.palette();
  palette.setColor(QPalette::Highlight, palette.color(QPalette::Button));
  slider.setPalette(palette);
  slider.show();
}

// Stripes under the sliders, so every half-transparent pixel of the style shows.
class Stripes : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    for (int x = 0; x < width(); x += 3)
      painter.fillRect(x, 0, 3, height(), QColor::fromHsv(x % 360, 200, 220));
  }
};

QPoint ThumbCentre(const QSlider& slider) {
  QStyleOptionSlider option;
  option.initFrom(&slider);
  option.orientation = slider.orientation();
  option.minimum = slider.minimum();
  option.maximum = slider.maximum();
  option.sliderPosition = slider.sliderPosition();
  option.sliderValue = slider.value();
  option.upsideDown = slider.orientation() == Qt::Vertical && !slider.invertedAppearance();
  if (slider.orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
  return slider.style()
      ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider)
      .center();
}

TEST(SliderStyleTest, ASliderLooksExactlyAsThePlainStyleDrawsIt) {
  ASSERT_NE(&SharedSliderStyle(), QApplication::style());
  for (const SliderDesign& design : kDesigns) {
    SCOPED_TRACE(design.name);
    QWidget window;
    window.resize(700, 200);
    auto* panel = new Stripes(&window);
    panel->setGeometry(0, 0, 700, 200);
    auto* plain = new QSlider(design.orientation, panel);
    auto* ours = new QSlider(design.orientation, panel);
    const QPoint plainPlace(10, 10), oursPlace(370, 10);
    Configure(*plain, design, plainPlace);
    Configure(*ours, design, oursPlace);
    MakeTrackBar(*ours);
    ASSERT_EQ(ours->style(), &SharedSliderStyle());
    window.show();

    auto compare = [&](const char* state) {
      const QImage image = panel->grab().toImage();
      const QImage a = image.copy(QRect(plainPlace, design.size));
      const QImage b = image.copy(QRect(oursPlace, design.size));
      EXPECT_EQ(a, b) << state;
    };
    for (int value : {design.minimum, (design.minimum + design.maximum) / 2, design.maximum}) {
      plain->setValue(value);
      ours->setValue(value);
      compare("at rest");
    }
    // Held down by the mouse, the thumb takes its pressed look.
    QTest::mousePress(plain, Qt::LeftButton, {}, ThumbCentre(*plain));
    QTest::mousePress(ours, Qt::LeftButton, {}, ThumbCentre(*ours));
    ASSERT_TRUE(plain->isSliderDown());
    ASSERT_TRUE(ours->isSliderDown());
    compare("pressed");
    QTest::mouseRelease(plain, Qt::LeftButton, {}, ThumbCentre(*plain));
    QTest::mouseRelease(ours, Qt::LeftButton, {}, ThumbCentre(*ours));
    ours->setEnabled(false);
    plain->setEnabled(false);
    compare("disabled");
  }
}

}  // namespace
}  // namespace veq
