#include "platform/panel.h"

#include <qdrawutil.h>

#include <QPainter>

namespace veq {
namespace {

constexpr int kBorderWidth = 2;

}  // namespace

Panel::Panel(QWidget* parent, bool sunkenBorder) : Surface(parent) {
  SetSunkenBorder(sunkenBorder);
}

void Panel::SetSunkenBorder(bool on) {
  sunkenBorder_ = on;
  const int margin = on ? kBorderWidth : 0;
  setContentsMargins(margin, margin, margin, margin);
  update();
}

void Panel::PaintBorder(QPainter& painter) {
  // The two-pixel sunken edge of the classic desktop.
  if (sunkenBorder_) qDrawWinPanel(&painter, rect(), palette(), true);
}

}  // namespace veq
