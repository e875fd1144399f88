#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>
#include <vector>

#include "platform/button.h"
#include "platform/check_box.h"
#include "platform/control_array.h"
#include "platform/option_button.h"
#include "platform/panel.h"
#include "platform/window.h"

namespace veq {
namespace {

class OptionButtonTest : public ::testing::Test {
 protected:
  OptionButtonTest() : range(new Panel(&window, false)), lowCut(new Panel(&window, false)) {
    range->setGeometry(0, 0, 121, 33);
    lowCut->setGeometry(0, 40, 121, 33);
    option2.Add(0, new OptionButton("+/- 12 db", range)).setGeometry(8, 0, 81, 17);
    option2.Add(1, new OptionButton("+/- 6 db", range)).setGeometry(8, 16, 81, 17);
    option3.Add(0, new OptionButton("Low Cut On", lowCut)).setGeometry(8, 0, 105, 17);
    option3.Add(1, new OptionButton("Low Cut Off", lowCut)).setGeometry(8, 16, 105, 17);
    option2[0].setChecked(true);
    option3[1].setChecked(true);
    option2.On(&OptionButton::Click, [this](int i) {
      // The handler sees the selection already moved.
      clicks.push_back({i, option2[0].isChecked(), option2[1].isChecked()});
    });
    window.ShowModeless();
  }
  struct Click {
    int index;
    bool zeroChecked, oneChecked;
    bool operator==(const Click&) const = default;
  };

  Window window;
  Panel* range;
  Panel* lowCut;
  ControlArray<OptionButton> option2, option3;
  std::vector<Click> clicks;
};

TEST_F(OptionButtonTest, SelectingFromTheProgramRaisesClickBeforeReturning) {
  option2[1].setChecked(true);
  EXPECT_EQ(clicks, (std::vector<Click>{{1, false, true}}));
  option2[1].setChecked(true);  // already selected: nothing
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(OptionButtonTest, GroupsAreExclusivePerContainer) {
  option2[1].setChecked(true);
  EXPECT_TRUE(option3[1].isChecked()) << "the other panel's group is not touched";
  option3[0].setChecked(true);
  EXPECT_FALSE(option3[1].isChecked());
  EXPECT_TRUE(option2[1].isChecked());
}

TEST_F(OptionButtonTest, UserClicksRaiseOneClickAlsoOnTheSelectedButton) {
  QTest::mouseClick(&option2[1], Qt::LeftButton);
  EXPECT_EQ(clicks, (std::vector<Click>{{1, false, true}}));
  QTest::mouseClick(&option2[1], Qt::LeftButton);
  EXPECT_EQ(clicks, (std::vector<Click>{{1, false, true}, {1, false, true}}));
  EXPECT_TRUE(option2[1].isChecked());
}

TEST_F(OptionButtonTest, UncheckingTheSelectedButtonIsRefused) {
  // Selecting a pair's member as "other off, chosen on" ends with only the chosen one on.
  option2[0].setChecked(false);
  option2[1].setChecked(true);
  EXPECT_FALSE(option2[0].isChecked());
  EXPECT_EQ(clicks, (std::vector<Click>{{1, false, true}}));
}

// Preset options directly on a panel that also holds the range and low-cut panels: three
// groups, each with its own selection, under real mouse clicks.
TEST(NestedOptionGroupsTest, EachContainerKeepsItsOwnSelection) {
  Window window;
  auto* options = new Panel(&window, true);
  options->setGeometry(0, 0, 121, 249);
  ControlArray<OptionButton> presets, range, lowCut;
  presets.Add(0, new OptionButton("No Preset", options)).setGeometry(8, 16, 89, 14);
  presets.Add(1, new OptionButton("1", options)).setGeometry(8, 40, 33, 14);
  auto* rangePanel = new Panel(options, false);
  rangePanel->setGeometry(0, 88, 121, 33);
  range.Add(0, new OptionButton("+/- 12 db", rangePanel)).setGeometry(8, 0, 81, 17);
  range.Add(1, new OptionButton("+/- 6 db", rangePanel)).setGeometry(8, 16, 81, 17);
  auto* lowCutPanel = new Panel(options, false);
  lowCutPanel->setGeometry(0, 136, 121, 33);
  lowCut.Add(0, new OptionButton("Low Cut On", lowCutPanel)).setGeometry(8, 0, 105, 17);
  lowCut.Add(1, new OptionButton("Low Cut Off", lowCutPanel)).setGeometry(8, 16, 105, 17);
  presets[0].setChecked(true);
  range[0].setChecked(true);
  lowCut[1].setChecked(true);
  std::vector<int> clicked;
  presets.On(&OptionButton::Click, [&](int i) { clicked.push_back(i); });
  window.ShowModeless();

  const auto selection = [&] {
    return std::vector<bool>{presets[0].isChecked(), presets[1].isChecked(), range[0].isChecked(),
                             range[1].isChecked(),   lowCut[0].isChecked(),  lowCut[1].isChecked()};
  };
  QTest::mouseClick(&presets[0], Qt::LeftButton);  // the selected one, clicked again
  EXPECT_EQ(selection(), (std::vector<bool>{true, false, true, false, false, true}));
  QTest::mouseClick(&presets[1], Qt::LeftButton);
  QTest::mouseClick(&presets[1], Qt::LeftButton);
  EXPECT_EQ(selection(), (std::vector<bool>{false, true, true, false, false, true}));
  QTest::mouseClick(&range[1], Qt::LeftButton);
  QTest::mouseClick(&lowCut[0], Qt::LeftButton);
  QTest::mouseClick(&presets[0], Qt::LeftButton);
  EXPECT_EQ(selection(), (std::vector<bool>{true, false, false, true, true, false}));
  EXPECT_EQ(clicked, (std::vector<int>{0, 1, 1, 0}));

  // What the accessibility interface tells a screen reader: radio buttons, each group's
  // choice checked.
  for (ControlArray<OptionButton>* group : {&presets, &range, &lowCut}) {
    for (const auto& [index, button] : *group) {
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
      ASSERT_NE(accessible, nullptr);
      EXPECT_EQ(accessible->role(), QAccessible::RadioButton) << button->text().toStdString();
      EXPECT_EQ(accessible->state().checked, button->isChecked()) << button->text().toStdString();
    }
  }
}

TEST(CheckBoxTest, ClickOnEveryValueChange) {
  Window window;
  auto* check = new CheckBox("Indicator bars", &window);
  check->SetValue(1);
  std::vector<int> values;
  QObject::connect(check, &CheckBox::Click, [&] { values.push_back(check->Value()); });
  check->SetValue(0);
  check->SetValue(0);
  QTest::mouseClick(check, Qt::LeftButton);
  EXPECT_EQ(values, (std::vector<int>{0, 1}));
}

TEST(ButtonTest, DisabledButtonRaisesNoClick) {
  Window window;
  auto* button = new Button("Save As", &window);
  button->setGeometry(10, 10, 121, 25);
  window.ShowModeless();
  int clicks = 0;
  QObject::connect(button, &Button::Click, [&] { ++clicks; });
  button->click();
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(clicks, 2);
  button->setEnabled(false);
  button->click();
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace veq
