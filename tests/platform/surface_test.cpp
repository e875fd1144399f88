#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>

#include "platform/appearance.h"
#include "platform/control_support.h"
#include "platform/panel.h"
#include "platform/window.h"

namespace veq {
namespace {

QImage Snapshot(QWidget& widget) {
  return widget.grab().toImage();
}

void SendMouseMove(QWidget* widget, QPoint pos) {
  QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
}

class SurfaceTest : public ::testing::Test {
 protected:
  SurfaceTest() : panel(new Panel(&window)) {
    window.resize(300, 200);
    SetBackColor(window, QColor(128, 128, 128));
    panel->setGeometry(10, 10, 200, 150);
    SetBackColor(*panel, QColor(192, 192, 192));
    window.ShowModeless();
  }
  Window window;
  Panel* panel;
};

TEST_F(SurfaceTest, BorderLeavesTheInnerArea) {
  EXPECT_EQ(panel->InnerWidth(), 196);
  EXPECT_EQ(panel->InnerHeight(), 146);
  panel->SetSunkenBorder(false);
  EXPECT_EQ(panel->InnerWidth(), 200);
  EXPECT_EQ(window.InnerWidth(), 300);
}

TEST_F(SurfaceTest, LinesAreDrawnAndRedrawnWhenChanged) {
  const QColor green(128, 255, 128);
  Line& bar = panel->AddLine(50, 20, 50, 100, green, 3);
  EXPECT_EQ(Snapshot(*panel).pixelColor(50, 60), green);
  EXPECT_EQ(Snapshot(*panel).pixelColor(60, 60), QColor(192, 192, 192));

  bar.SetX1(60);
  bar.SetX2(60);
  QImage moved = Snapshot(*panel);
  EXPECT_EQ(moved.pixelColor(60, 60), green);
  EXPECT_EQ(moved.pixelColor(50, 60), QColor(192, 192, 192));

  bar.SetY1(60);
  bar.SetY2(60);  // a bar of no length
  EXPECT_EQ(Snapshot(*panel).pixelColor(60, 60), QColor(192, 192, 192));

  bar.SetPoints(60, 20, 60, 100);
  bar.SetVisible(false);
  EXPECT_EQ(Snapshot(*panel).pixelColor(60, 60), QColor(192, 192, 192));
}

TEST_F(SurfaceTest, WindowDrawsItsOwnLines) {
  window.AddLine(16, 180, 280, 180, QColor(160, 160, 160));
  EXPECT_EQ(Snapshot(window).pixelColor(250, 180), QColor(160, 160, 160));
}

TEST_F(SurfaceTest, MouseMoveIsRaisedForTheOwnBackgroundOnly) {
  // A control on the panel, set up as the windows set up theirs.
  auto* label = new QLabel("x", panel);
  label->setGeometry(20, 20, 40, 17);
  PrepareControl(*label);
  label->show();
  int windowMoves = 0, panelMoves = 0;
  QObject::connect(&window, &Window::MouseMove, [&] { ++windowMoves; });
  QObject::connect(panel, &Panel::MouseMove, [&] { ++panelMoves; });

  SendMouseMove(label, QPoint(3, 3));
  EXPECT_EQ(panelMoves, 0);
  SendMouseMove(panel, QPoint(150, 100));
  EXPECT_EQ(panelMoves, 1);
  EXPECT_EQ(windowMoves, 0);
  SendMouseMove(&window, QPoint(250, 190));
  EXPECT_EQ(windowMoves, 1);
}

}  // namespace
}  // namespace veq
