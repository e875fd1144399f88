// The option groups of the main window under real clicks: each group keeps its own choice,
// a chosen option stays chosen, and a screen reader is told radio buttons.
#include <QAccessible>
#include <QTest>
#include <vector>

#include "form1_fixture.h"

namespace veq::test {
namespace {

class Form1OptionsTest : public Form1Test {
 protected:
  // Every option of the window, group by group.
  std::vector<std::vector<QRadioButton*>> Groups() const {
    std::vector<std::vector<QRadioButton*>> groups(3);
    for (int i = 0; i <= 6; ++i) groups[0].push_back(&form->Option1(i));
    for (int i = 0; i <= 1; ++i) groups[1].push_back(&form->Option2(i));
    for (int i = 0; i <= 1; ++i) groups[2].push_back(&form->Option3(i));
    return groups;
  }
  // Which options are chosen: presets 0 and 1, the range pair, the low-cut pair.
  std::vector<bool> Chosen() const {
    return {form->Option1(0).isChecked(), form->Option1(1).isChecked(),
            form->Option2(0).isChecked(), form->Option2(1).isChecked(),
            form->Option3(0).isChecked(), form->Option3(1).isChecked()};
  }
};

TEST_F(Form1OptionsTest, EachGroupKeepsItsOwnChoice) {
  QTest::mouseClick(&form->Option2(0), Qt::LeftButton);  // the chosen one, clicked again
  EXPECT_EQ(Chosen(), (std::vector<bool>{true, false, true, false, false, true}));

  QTest::mouseClick(&form->Option2(1), Qt::LeftButton);
  QTest::mouseClick(&form->Option2(1), Qt::LeftButton);
  EXPECT_EQ(Chosen(), (std::vector<bool>{true, false, false, true, false, true}));
  EXPECT_EQ(App().state.RangeMode, 1);

  QTest::mouseClick(&form->Option3(0), Qt::LeftButton);
  EXPECT_EQ(Chosen(), (std::vector<bool>{true, false, false, true, true, false}));
  EXPECT_EQ(App().state.LowCutMode, 0);

  // A chosen option cannot be unchosen, only another chosen.
  form->Option2(1).setChecked(false);
  EXPECT_TRUE(form->Option2(1).isChecked());
  EXPECT_EQ(App().state.RangeMode, 1);
}

TEST_F(Form1OptionsTest, AScreenReaderIsToldRadioButtonsAndTheirChoice) {
  QTest::mouseClick(&form->Option2(1), Qt::LeftButton);
  for (const auto& group : Groups()) {
    for (QRadioButton* option : group) {
      SCOPED_TRACE(option->text().toStdString());
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(option);
      ASSERT_NE(accessible, nullptr);
      EXPECT_EQ(accessible->role(), QAccessible::RadioButton);
      EXPECT_EQ(accessible->state().checked, option->isChecked());
    }
  }
  QAccessibleInterface* check = QAccessible::queryAccessibleInterface(&form->Check1());
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->role(), QAccessible::CheckBox);
  EXPECT_TRUE(check->state().checked);
}

}  // namespace
}  // namespace veq::test
