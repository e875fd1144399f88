#include "platform/surface.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

#include "platform/control_support.h"

namespace veq {

// Transparent layer over the surface's children on which the shapes are painted.
class Surface::ShapeLayer : public QWidget {
 public:
  explicit ShapeLayer(Surface* surface) : QWidget(surface), surface_(surface) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(surface->rect());
    show();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    surface_->PaintShapes(painter);
  }

 private:
  Surface* surface_;
};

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

Line* Line::Clone() const {
  auto copy = std::unique_ptr<Line>(new Line(host_));
  copy->look_ = look_;
  copy->look_.visible = false;
  return &host_->AdoptLine(std::move(copy));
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

void Shape::SetBounds(const QRect& bounds) {
  bounds_ = bounds;
  Changed();
}

void Shape::SetBorderWidth(int pixels) {
  borderWidth_ = pixels;
  Changed();
}

void Shape::SetVerticalHatch(bool on) {
  hatch_ = on;
  Changed();
}

void Shape::SetVisible(bool visible) {
  visible_ = visible;
  Changed();
}

void Shape::Changed() {
  host_->ShapesChanged();
}

Surface::Surface(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
  PrepareControl(*this);
}

Surface::~Surface() = default;

Line& Surface::AddLine(double x1, double y1, double x2, double y2, const QColor& color, int width) {
  auto line = std::unique_ptr<Line>(new Line(this));
  line->look_ = {x1, y1, x2, y2, color, width, true};
  return AdoptLine(std::move(line));
}

Line& Surface::AdoptLine(std::unique_ptr<Line> line) {
  lines_.push_back(std::move(line));
  update(lines_.back()->DrawnBounds());
  return *lines_.back();
}

Shape& Surface::AddShape(const QRect& bounds, int borderWidth) {
  if (!shapeLayer_) shapeLayer_ = new ShapeLayer(this);
  shapes_.push_back(std::unique_ptr<Shape>(new Shape(this)));
  Shape& shape = *shapes_.back();
  shape.bounds_ = bounds;
  shape.borderWidth_ = borderWidth;
  ShapesChanged();
  return shape;
}

void Surface::ShapesChanged() {
  if (shapeLayer_) shapeLayer_->update();
}

void Surface::SetBackgroundPainter(BackgroundPainter painter) {
  backgroundPainter_ = std::move(painter);
  update();
}

void Surface::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect dirty = event->rect();
  if (backgroundPainter_) {
    painter.save();
    backgroundPainter_(painter, dirty);
    painter.restore();
  }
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

void Surface::PaintShapes(QPainter& painter) const {
  for (const auto& shape : shapes_) {
    if (!shape->visible_) continue;
    const QRect outer = shape->bounds_;
    const int w = shape->borderWidth_;
    const QRect inner = outer.adjusted(w, w, -w, -w);
    if (shape->hatch_ && inner.isValid())
      painter.fillRect(inner, QBrush(Qt::black, Qt::VerPattern));
    if (w > 0) {
      painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), w), Qt::black);
      painter.fillRect(QRect(outer.left(), outer.bottom() - w + 1, outer.width(), w), Qt::black);
      painter.fillRect(QRect(outer.left(), outer.top(), w, outer.height()), Qt::black);
      painter.fillRect(QRect(outer.right() - w + 1, outer.top(), w, outer.height()), Qt::black);
    }
  }
}

void Surface::mouseMoveEvent(QMouseEvent* event) {
  emit MouseMove();
  event->accept();
}

void Surface::resizeEvent(QResizeEvent* event) {
  if (shapeLayer_) shapeLayer_->setGeometry(rect());
  QWidget::resizeEvent(event);
}

bool Surface::event(QEvent* event) {
  // Keep the shapes above controls added after them.
  if (event->type() == QEvent::ChildAdded && shapeLayer_ &&
      static_cast<QChildEvent*>(event)->child() != shapeLayer_)
    shapeLayer_->raise();
  return QWidget::event(event);
}

}  // namespace veq
