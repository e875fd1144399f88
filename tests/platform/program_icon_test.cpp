// The program's icon: the SVG file that is installed for the desktop's menus, drawn by Qt.
#include "platform/program_icon.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QIcon>
#include <QImage>

namespace veq {
namespace {

constexpr const char* kInstalledIcon = VELTRANO_SOURCE_DIR "/data/org.veltrano.equalizer.svg";

QImage Drawn(const QIcon& icon, int size) {
  return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(ProgramIconTest, IsTheInstalledSvgAtEverySize) {
  const QIcon icon = ProgramIcon();
  ASSERT_FALSE(icon.isNull()) << "the SVG icon engine (libqt6svg6) is missing";
  for (int size : {16, 32, 48, 256}) {
    SCOPED_TRACE(size);
    const QImage drawn = Drawn(icon, size);
    EXPECT_EQ(drawn.size(), QSize(size, size)) << "drawn at the size asked, not scaled up";
    EXPECT_EQ(drawn, Drawn(QIcon(kInstalledIcon), size));
  }
}

TEST(ProgramIconTest, ShowsFiveBandSlidersOnTheWindowsGrey) {
  const QImage drawn = Drawn(ProgramIcon(), 100);
  struct Point {
    int x, y;
    QColor color;
    const char* what;
  } const points[] = {
      {1, 1, QColor(128, 128, 128), "background"},
      {20, 50, QColor(128, 128, 128), "between two sliders"},
      {10, 85, QColor(224, 224, 224), "first track"},
      {10, 30, QColor(128, 255, 128), "first thumb"},
      {30, 60, QColor(128, 255, 128), "second thumb, lower"},
      {30, 30, QColor(224, 224, 224), "second track above its thumb"},
      {90, 70, QColor(128, 255, 128), "fifth thumb"},
  };
  for (const Point& point : points) {
    EXPECT_EQ(drawn.pixelColor(point.x, point.y), point.color) << point.what;
  }
}

}  // namespace
}  // namespace veq
