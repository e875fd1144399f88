/*
 * Paints a still picture of a two-row level meter: it takes no level, and only the widget's size,
 * font and palette can alter it. Each paint works from back to front, so later fills cover earlier
 * ones.
 */
#include "ui/meter_picture.h"

#include <qdrawutil.h>

#include <QPainter>

namespace veq {

namespace {

const QColor kSilver(192, 192, 192);
const QColor kGreen(0, 192, 0);
const QColor kYellow(255, 255, 0);
const QColor kRed(255, 0, 0);
constexpr int kRowTops[] = {8, 32};
constexpr int kRowHeight = 17;
constexpr int kFrameWidth = 2;

// A black frame drawn inside `outer`, its inside hatched with vertical lines when asked.
void DrawFrame(QPainter& painter, const QRect& outer, bool hatched) {
  const int w = kFrameWidth;
  if (hatched) painter.fillRect(outer.adjusted(w, w, -w, -w), QBrush(Qt::black, Qt::VerPattern));
  painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), w), Qt::black);
  // QRect's bottom() is the last row inside, hence the + 1: top 8 and height 17 give bottom 24,
  // and the edge fills rows 23 and 24.
  painter.fillRect(QRect(outer.left(), outer.bottom() - w + 1, outer.width(), w), Qt::black);
  painter.fillRect(QRect(outer.left(), outer.top(), w, outer.height()), Qt::black);
  painter.fillRect(QRect(outer.right() - w + 1, outer.top(), w, outer.height()), Qt::black);
}

}  // namespace

MeterPicture::MeterPicture(QWidget* parent) : QWidget(parent) {
  // Qt no longer clears the background first, so paintEvent must cover the whole rect itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void MeterPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kSilver);
  QFont bold = font();
  bold.setBold(true);
  painter.setFont(bold);
  painter.setPen(palette().color(QPalette::WindowText));
  for (const int y : kRowTops) {
    const QRect clip(304, y, 89, kRowHeight);
    painter.fillRect(QRect(8, y, 233, kRowHeight), kGreen);
    // Neighbours share a column: green ends at 240, where yellow starts, and yellow ends at 304,
    // where red starts.
    painter.fillRect(QRect(240, y, 65, kRowHeight), kYellow);
    painter.fillRect(clip, kRed);
    painter.drawText(clip, Qt::AlignHCenter | Qt::AlignTop, "Clip: 1000");
    // Must follow the colour fills, which show between the hatch lines.
    DrawFrame(painter, QRect(8, y, 297, kRowHeight), true);
    DrawFrame(painter, clip, false);
  }
  // The two-pixel sunken edge of the classic desktop.
  qDrawWinPanel(&painter, rect(), palette(), true);
}

}  // namespace veq
