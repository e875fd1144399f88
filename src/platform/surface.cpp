#include "platform/surface.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

#include "platform/control_support.h"

namespace veq {

void Line::SetX1(double x) {
  Look look = look_;
  look.x1 = x;
  Change(look);
}
void Line::SetY1(double y) {
  Look look = look_;
  look.y1 = y;
  Change(look);
}
void Line::SetX2(double x) {
  Look look = look_;
  look.x2 = x;
  Change(look);
}
void Line::SetY2(double y) {
  Look look = look_;
  look.y2 = y;
  Change(look);
}

void Line::SetPoints(double x1, double y1, double x2, double y2) {
  Look look = look_;
  look.x1 = x1;
  look.y1 = y1;
  look.x2 = x2;
  look.y2 = y2;
  Change(look);
}

void Line::SetColor(const QColor& color) {
  Look look = look_;
  look.color = color;
  Change(look);
}

void Line::SetWidth(int pixels) {
  Look look = look_;
  look.width = pixels;
  Change(look);
}

void Line::SetVisible(bool visible) {
  Look look = look_;
  look.visible = visible;
  Change(look);
}

void Line::Change(const Look& look) {
  if (look == look_) return;
  // An indicator bar moving over the band panel repaints its own column only.
  const QRect before = DrawnBounds();
  look_ = look;
  host_->update(before);
  host_->update(DrawnBounds());
}

QRect Line::DrawnBounds() const {
  if (!look_.visible || look_.width <= 0) return {};
  const double reach = look_.width / 2.0 + 1;
  const QPointF topLeft(std::min(look_.x1, look_.x2) - reach, std::min(look_.y1, look_.y2) - reach);
  const QPointF bottomRight(std::max(look_.x1, look_.x2) + reach,
                            std::max(look_.y1, look_.y2) + reach);
  return QRectF(topLeft, bottomRight).toAlignedRect();
}

Surface::Surface(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
  PrepareControl(*this);
}

Surface::~Surface() = default;

Line& Surface::AddLine(double x1, double y1, double x2, double y2, const QColor& color, int width) {
  auto line = std::unique_ptr<Line>(new Line(this));
  line->look_ = {x1, y1, x2, y2, color, width, true};
  lines_.push_back(std::move(line));
  update(lines_.back()->DrawnBounds());
  return *lines_.back();
}

void Surface::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect dirty = event->rect();
  for (const auto& line : lines_) {
    // Stroking costs even where nothing of the line is repainted.
    if (!line->DrawnBounds().intersects(dirty)) continue;
    const Line::Look& look = line->look_;
    // A flat cap keeps a line of no length invisible and ends lines at their points.
    painter.setPen(QPen(look.color, look.width, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(look.x1, look.y1), QPointF(look.x2, look.y2));
  }
  // A border lies outside the contents; a repaint inside them leaves it be.
  if (!contentsRect().contains(dirty)) PaintBorder(painter);
}

void Surface::PaintBorder(QPainter&) {}

void Surface::mouseMoveEvent(QMouseEvent* event) {
  emit MouseMove();
  event->accept();
}

}  // namespace veq
