#include <QTest>
#include <QWindow>
#include <functional>

#include "form1_fixture.h"

namespace veq::test {
namespace {

const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

class Form1HoverTest : public Form1Test {
 protected:
  // Moves the mouse, without a button, through the window system to a point of a control
  // (its centre by default) or of a container's client area.
  void HoverOver(const QWidget& control) {
    QTest::mouseMove(form->windowHandle(), control.mapTo(form, control.rect().center()));
  }
  void HoverOverClientPoint(const QWidget& container, QPoint client) {
    QTest::mouseMove(form->windowHandle(),
                     container.mapTo(form, client + container.contentsRect().topLeft()));
  }

  QColor TextColor(const QWidget& label) const {
    return label.palette().color(QPalette::WindowText);
  }

  void ExpectOnlyBandLabelRed(int red) {
    for (int i = 0; i < kBandCount; ++i)
      EXPECT_EQ(TextColor(form->Label1(i)), i == red ? kRed : kBlack) << i;
  }

  void ExpectGainLabels(int blue) {
    for (int j = 0; j < 4; ++j) EXPECT_EQ(TextColor(form->Label4(j)), j == blue ? kBlue : kBlack);
  }
};

TEST_F(Form1HoverTest, BandSliderMarksItsLabelUntilTheFormMargin) {
  HoverOver(form->Slider1(7));
  ASSERT_FALSE(form->Label6().isHidden());
  EXPECT_EQ(form->Label6().pos(), QPoint(25 + 30 * 7 + 16 + 17 / 2, 8));
  ExpectOnlyBandLabelRed(7);

  HoverOver(form->Slider1(12));
  EXPECT_EQ(form->Label6().x(), 25 + 30 * 12 + 16 + 17 / 2);
  ExpectOnlyBandLabelRed(12);

  // The band panel's own background leaves the band marked.
  HoverOverClientPoint(form->Picture1(0), QPoint(500, 145));
  EXPECT_FALSE(form->Label6().isHidden());
  ExpectOnlyBandLabelRed(12);

  // The form's grey margin clears it.
  QTest::mouseMove(form->windowHandle(), QPoint(5, 340));
  EXPECT_TRUE(form->Label6().isHidden());
  ExpectOnlyBandLabelRed(-1);
}

TEST_F(Form1HoverTest, GainLabelsTurnBlueUntilThePointerLeavesThem) {
  HoverOver(form->Label4(1));
  ExpectGainLabels(1);
  HoverOver(form->Label4(2));
  ExpectGainLabels(2);

  struct Place {
    const char* name;
    std::function<void()> hover;
  };
  const Place places[] = {
      {"gain slider", [this] { HoverOver(form->Slider2()); }},
      {"path box", [this] { HoverOver(form->Text1()); }},
      {"status strip", [this] { HoverOverClientPoint(form->Picture4(), QPoint(1100, 2)); }},
      {"command panel", [this] { HoverOverClientPoint(form->Picture1(1), QPoint(415, 80)); }},
      {"range panel", [this] { HoverOverClientPoint(form->Picture1(3), QPoint(100, 10)); }},
      {"band slider", [this] { HoverOver(form->Slider1(3)); }},
  };
  for (const auto& place : places) {
    SCOPED_TRACE(place.name);
    HoverOver(form->Label4(0));
    ExpectGainLabels(0);
    place.hover();
    ExpectGainLabels(-1);
  }
}

TEST_F(Form1HoverTest, LowCutTooltipsDescribeTheStateWhenThePointerArrives) {
  EXPECT_TRUE(form->Option3(0).toolTip().isEmpty());
  EXPECT_TRUE(form->Option3(1).toolTip().isEmpty());
  const QString notSelected =
      " (Not Selected) Cuts Potentially Damaging Frequencies 25Hz 20Hz 19Hz ";

  HoverOver(form->Option3(0));
  EXPECT_EQ(form->Option3(0).toolTip(), notSelected);
  EXPECT_EQ(form->Option3(1).toolTip(), " (Selected) Allows Frequencies 25Hz 20Hz 19Hz ");

  QTest::mouseClick(&form->Option3(0), Qt::LeftButton);
  EXPECT_EQ(form->Option3(1).toolTip(), " (Selected) Allows Frequencies 25Hz 20Hz 19Hz ");
  HoverOver(form->Option3(1));
  EXPECT_EQ(form->Option3(0).toolTip(),
            " (Selected) Cuts Potentially Damaging Frequencies 25Hz 20Hz 19Hz ");
  EXPECT_EQ(form->Option3(1).toolTip(), notSelected);
}

}  // namespace
}  // namespace veq::test
