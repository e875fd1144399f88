#include "platform/label.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QTest>

#include "platform/appearance.h"
#include "platform/panel.h"
#include "platform/window.h"

namespace veq {
namespace {

class LabelTest : public ::testing::Test {
 protected:
  LabelTest() : panel(new Panel(&window)), label(new Label("0", panel)) {
    window.resize(300, 100);
    panel->setGeometry(0, 0, 300, 100);
    label->setGeometry(40, 8, 6, 6);
    window.ShowModeless();
  }
  Window window;
  Panel* panel;
  Label* label;
};

TEST_F(LabelTest, AutoSizeFollowsTextAndFont) {
  label->SetCaption("Current Gain Setting 0%");
  EXPECT_EQ(label->size(), QSize(6, 6)) << "not auto-sized yet";
  label->SetAutoSize(true);
  const QSize first = label->size();
  const int advance = QFontMetrics(label->font()).horizontalAdvance(label->Caption());
  EXPECT_GE(first.width(), advance);
  EXPECT_LE(first.width(), advance + 2);
  label->SetCaption("Current Gain Setting 100%");
  EXPECT_GT(label->width(), first.width());
  const int wide = label->width();
  SetFontSize(*label, 7);
  EXPECT_LT(label->width(), wide);
}

TEST_F(LabelTest, CaptionIsPlainTextAtTheTop) {
  label->SetCaption("<%OutPutFile%> <b>x</b>");
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  for (Qt::Alignment h : {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight}) {
    label->SetHorizontalAlignment(h | Qt::AlignBottom);
    EXPECT_EQ(label->alignment(), h | Qt::AlignTop);
  }
}

TEST_F(LabelTest, BackColourAndTransparencyLaterCallWins) {
  EXPECT_TRUE(label->IsTransparent());
  SetBackColor(*label, QColor(192, 192, 192));
  EXPECT_FALSE(label->IsTransparent());
  label->SetTransparent(true);
  EXPECT_TRUE(label->IsTransparent());
}

TEST_F(LabelTest, MouseUpOnlyWhenReleasedOverTheLabel) {
  label->setGeometry(40, 8, 60, 17);
  int ups = 0;
  QObject::connect(label, &Label::MouseUp, [&] { ++ups; });
  QTest::mousePress(label, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(ups, 1);
  QTest::mousePress(label, Qt::RightButton, {}, QPoint(5, 5));
  QTest::mouseRelease(label, Qt::RightButton, {}, QPoint(200, 5));
  EXPECT_EQ(ups, 1);
}

}  // namespace
}  // namespace veq
