#include "platform/control_array.h"

#include <gtest/gtest.h>

#include <QTest>
#include <vector>

#include "platform/appearance.h"
#include "platform/button.h"
#include "platform/label.h"
#include "platform/panel.h"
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

TEST_F(ControlArrayTest, HandlersReceiveTheIndexOfPresentAndLoadedMembers) {
  ControlArray<Label> labels;
  auto* first = new Label("x", panel);
  first->setGeometry(10, 10, 20, 17);
  labels.Add(0, first);
  labels.Load(1);
  std::vector<int> released;
  labels.On(&Label::MouseUp, [&](int index) { released.push_back(index); });
  labels.Load(2);  // a member loaded after the handler was given is wired too
  for (int i : {1, 2}) {
    labels[i].move(10 + 30 * i, 10);
    labels[i].show();
  }
  for (int i : {2, 0, 1}) QTest::mouseClick(&labels[i], Qt::LeftButton);
  EXPECT_EQ(released, (std::vector<int>{2, 0, 1}));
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
