#include "platform/slider.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolTip>
#include <string>
#include <vector>

#include "platform/panel.h"
#include "platform/window.h"

namespace veq {
namespace {

// A Slider that tells where its thumb is, to aim a simulated drag.
class AimedSlider : public Slider {
 public:
  using Slider::Slider;
  QPoint HandleCentre() {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this)
        .center();
  }
};

void SendMouseMove(QWidget* widget, QPoint pos) {
  QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
}

class SliderTest : public ::testing::Test {
 protected:
  SliderTest() : panel(new Panel(&window)), slider(new AimedSlider(Qt::Horizontal, panel)) {
    window.resize(400, 200);
    panel->setGeometry(0, 0, 400, 200);
    slider->setGeometry(20, 20, 249, 33);
    slider->setRange(1, 254);
    slider->setPageStep(5);
    slider->setTickInterval(15);
    QObject::connect(slider, &Slider::Scroll, [this] { events.push_back("Scroll " + Now()); });
    QObject::connect(slider, &Slider::Change, [this] { events.push_back("Change " + Now()); });
    window.ShowModeless();
  }
  std::string Now() const { return std::to_string(slider->value()); }

  Window window;
  Panel* panel;
  AimedSlider* slider;
  std::vector<std::string> events;
};

TEST_F(SliderTest, ProgramChangeRaisesChangeBeforeReturning) {
  slider->setValue(40);
  EXPECT_EQ(events, (std::vector<std::string>{"Change 40"}));
  slider->setValue(40);
  EXPECT_EQ(events.size(), 1u) << "no change, no event";
}

TEST_F(SliderTest, ValuesOutsideTheLimitsAreClamped) {
  slider->setValue(999);
  slider->setValue(-5);
  EXPECT_EQ(events, (std::vector<std::string>{"Change 254", "Change 1"}));
  slider->setValue(100);
  slider->setMaximum(50);  // narrowing the limits moves the value and raises Change
  EXPECT_EQ(slider->value(), 50);
  EXPECT_EQ(events.back(), "Change 50");
}

TEST_F(SliderTest, EachDragStepRaisesOneScrollWithTheNewValue) {
  const QPoint start = slider->HandleCentre();
  QTest::mousePress(slider, Qt::LeftButton, {}, start);
  std::vector<std::string> expected;
  for (int dx = 10; dx <= 60; dx += 10) {
    QTest::mouseMove(slider, start + QPoint(dx, 0));
    expected.push_back("Scroll " + Now());
  }
  QTest::mouseMove(slider, start + QPoint(60, 0));  // no new value: nothing
  QTest::mouseRelease(slider, Qt::LeftButton, {}, start + QPoint(60, 0));
  EXPECT_EQ(events, expected);
  EXPECT_EQ(events.size(), 6u);
  EXPECT_GT(slider->value(), 1);
}

TEST_F(SliderTest, KeysAndProgramSettingsDuringADragRaiseChange) {
  slider->setFocus();
  QTest::keyClick(slider, Qt::Key_Right);
  EXPECT_EQ(events, (std::vector<std::string>{"Change 2"}));

  const QPoint start = slider->HandleCentre();
  QTest::mousePress(slider, Qt::LeftButton, {}, start);
  QTest::mouseMove(slider, start + QPoint(20, 0));
  const std::string dragged = "Scroll " + Now();
  slider->setValue(100);  // the program moves the thumb the user holds
  QTest::mouseRelease(slider, Qt::LeftButton, {}, start + QPoint(20, 0));
  EXPECT_EQ(events, (std::vector<std::string>{"Change 2", dragged, "Change 100"}));
}

TEST_F(SliderTest, ValueTipShowsDuringDragUntilSwitchedOff) {
  const QPoint start = slider->HandleCentre();
  QTest::mousePress(slider, Qt::LeftButton, {}, start);
  QTest::mouseMove(slider, start + QPoint(30, 0));
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), QString::number(slider->value()));
  QTest::mouseRelease(slider, Qt::LeftButton, {}, start + QPoint(30, 0));
  EXPECT_FALSE(QToolTip::isVisible());

  for (int flag : {0, -1, 0}) {
    SetSliderTipActive(*slider, flag);
    EXPECT_EQ(slider->IsValueTipActive(), flag != 0);
  }
  const QPoint again = slider->HandleCentre();
  QTest::mousePress(slider, Qt::LeftButton, {}, again);
  QTest::mouseMove(slider, again + QPoint(30, 0));
  EXPECT_FALSE(QToolTip::isVisible());
  QTest::mouseRelease(slider, Qt::LeftButton, {}, again + QPoint(30, 0));
  EXPECT_FALSE(events.empty());
}

TEST_F(SliderTest, VerticalSliderHasItsMinimumAtTheTop) {
  auto* vertical = new AimedSlider(Qt::Vertical, panel);
  vertical->setGeometry(300, 10, 21, 150);
  vertical->setRange(-12, 12);
  vertical->show();
  vertical->setValue(-12);
  const int topY = vertical->HandleCentre().y();
  vertical->setValue(12);
  EXPECT_GT(vertical->HandleCentre().y(), topY);
  vertical->setFocus();
  QTest::keyClick(vertical, Qt::Key_Up);
  EXPECT_EQ(vertical->value(), 11) << "the up arrow moves the thumb up, towards the minimum";
}

TEST_F(SliderTest, MouseMoveWithoutButtonIsTheSlidersNotThePanels) {
  int sliderMoves = 0, panelMoves = 0;
  QObject::connect(slider, &Slider::MouseMove, [&] { ++sliderMoves; });
  QObject::connect(panel, &Panel::MouseMove, [&] { ++panelMoves; });
  SendMouseMove(slider, QPoint(5, 5));
  EXPECT_EQ(sliderMoves, 1);
  EXPECT_EQ(panelMoves, 0);
  SendMouseMove(panel, QPoint(300, 150));
  EXPECT_EQ(panelMoves, 1);
}

}  // namespace
}  // namespace veq
