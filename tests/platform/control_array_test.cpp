#include "platform/control_array.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/appearance.h"
#include "platform/button.h"
#include "platform/label.h"
#include "platform/panel.h"
#include "platform/slider.h"
#include "platform/window.h"

namespace veq {
namespace {

class ControlArrayTest : public ::testing::Test {
 protected:
  ControlArrayTest() : panel(new Panel(&window)) {
    panel->setGeometry(16, 16, 993, 153);
    window.ShowModeless();
  }
  Window window;
  Panel* panel;
};

TEST_F(ControlArrayTest, LoadCopiesElementZeroAndStaysHidden) {
  ControlArray<Slider> sliders;
  auto* first = new Slider(Qt::Vertical, panel);
  first->setGeometry(16, 88, 21, 57);
  first->setRange(-12, 12);
  first->setSingleStep(1);
  first->setPageStep(5);
  first->setTickInterval(2);
  first->setValue(-3);
  SetBackColor(*first, QColor(1, 2, 3));
  SetFontSize(*first, 7);
  SetSliderTipActive(*first, 0);
  first->show();
  sliders.Add(0, first);

  Slider& copy = sliders.Load(5);
  EXPECT_NE(&copy, first);
  EXPECT_EQ(copy.parentWidget(), panel);
  EXPECT_EQ(copy.orientation(), Qt::Vertical);
  EXPECT_EQ(copy.minimum(), -12);
  EXPECT_EQ(copy.maximum(), 12);
  EXPECT_EQ(copy.pageStep(), 5);
  EXPECT_EQ(copy.singleStep(), 1);
  EXPECT_EQ(copy.tickInterval(), 2);
  EXPECT_EQ(copy.tickPosition(), first->tickPosition());
  EXPECT_TRUE(copy.invertedAppearance());
  EXPECT_EQ(copy.value(), -3);
  EXPECT_EQ(copy.geometry(), first->geometry());
  EXPECT_EQ(copy.palette().color(QPalette::Window), QColor(1, 2, 3));
  EXPECT_DOUBLE_EQ(copy.font().pointSizeF(), 7);
  EXPECT_FALSE(copy.IsValueTipActive());
  EXPECT_FALSE(copy.isVisible());
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(sliders.Count(), 2);
  EXPECT_EQ(&sliders.Load(5), &copy) << "loading a taken index keeps its member";
}

TEST_F(ControlArrayTest, HandlersReceiveTheIndexOfPresentAndLoadedMembers) {
  ControlArray<Slider> sliders;
  sliders.Add(0, new Slider(Qt::Vertical, panel));
  sliders.Load(1);
  std::vector<int> changed;
  sliders.On(&Slider::Change, [&](int index) { changed.push_back(index); });
  sliders.Load(2);  // a member loaded after the handler was given is wired too
  for (int i : {2, 0, 1}) sliders[i].setValue(4);
  EXPECT_EQ(changed, (std::vector<int>{2, 0, 1}));
}

TEST_F(ControlArrayTest, SparseArrayOfDesignedMembers) {
  ControlArray<Button> buttons;
  const int indices[] = {0, 2, 3, 6, 7, 8, 10};
  for (int i : indices) buttons.Add(i, new Button(QString::number(i), panel));
  std::vector<int> clicked;
  buttons.On(&Button::Click, [&](int index) { clicked.push_back(index); });

  EXPECT_EQ(buttons.Count(), 7);
  EXPECT_TRUE(buttons.Contains(10));
  EXPECT_FALSE(buttons.Contains(1));
  EXPECT_THROW(buttons[1], std::out_of_range);
  std::vector<int> seen;
  for (auto& [index, button] : buttons) {
    seen.push_back(index);
    button->click();
  }
  EXPECT_EQ(seen, std::vector<int>(std::begin(indices), std::end(indices)));
  EXPECT_EQ(clicked, seen);
}

TEST_F(ControlArrayTest, LoadWithoutElementZeroThrows) {
  ControlArray<Label> labels;
  labels.Add(3, new Label("x", panel));
  EXPECT_THROW(labels.Load(4), std::out_of_range);
}

TEST_F(ControlArrayTest, LabelAndLineMembersCopyElementZero) {
  ControlArray<Label> labels;
  auto* label = new Label("%", panel);
  label->setGeometry(32, 8, 17, 17);
  label->SetHorizontalAlignment(Qt::AlignHCenter);
  SetForeColor(*label, QColor(224, 224, 224));
  label->SetAutoSize(true);
  labels.Add(0, label);
  Label& copy = labels.Load(1);
  EXPECT_EQ(copy.Caption(), "%");
  EXPECT_EQ(copy.alignment(), Qt::AlignHCenter | Qt::AlignTop);
  EXPECT_EQ(copy.palette().color(QPalette::WindowText), QColor(224, 224, 224));
  EXPECT_TRUE(copy.IsTransparent());
  EXPECT_TRUE(copy.IsAutoSize());
  EXPECT_EQ(copy.geometry(), label->geometry());
  EXPECT_FALSE(copy.isVisible());

  ControlArray<Line> lines;
  lines.Add(0, &panel->AddLine(32, 72, 32, 88, QColor(224, 224, 224)));
  Line& line = lines.Load(7);
  EXPECT_EQ(&line.Host(), panel);
  EXPECT_EQ(line.Color(), QColor(224, 224, 224));
  EXPECT_EQ(line.Y2(), 88);
  EXPECT_EQ(line.Width(), 1);
  EXPECT_FALSE(line.IsVisible());
}

}  // namespace
}  // namespace veq
