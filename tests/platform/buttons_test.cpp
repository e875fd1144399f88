#include <gtest/gtest.h>

#include <QTest>

#include "platform/button.h"
#include "platform/window.h"

namespace veq {
namespace {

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
