#include "platform/surface.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>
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
  x1_ = x;
  Changed();
}
void Line::SetY1(double y) {
  y1_ = y;
  Changed();
}
void Line::SetX2(double x) {
  x2_ = x;
  Changed();
}
void Line::SetY2(double y) {
  y2_ = y;
  Changed();
}

void Line::SetPoints(double x1, double y1, double x2, double y2) {
  x1_ = x1;
  y1_ = y1;
  x2_ = x2;
  y2_ = y2;
  Changed();
}

void Line::SetColor(const QColor& color) {
  color_ = color;
  Changed();
}

void Line::SetWidth(int pixels) {
  width_ = pixels;
  Changed();
}

void Line::SetVisible(bool visible) {
  visible_ = visible;
  Changed();
}

Line* Line::Clone() const {
  auto copy = std::unique_ptr<Line>(new Line(host_));
  copy->x1_ = x1_;
  copy->y1_ = y1_;
  copy->x2_ = x2_;
  copy->y2_ = y2_;
  copy->color_ = color_;
  copy->width_ = width_;
  copy->visible_ = false;
  return &host_->AdoptLine(std::move(copy));
}

void Line::Changed() {
  host_->update();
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
  line->x1_ = x1;
  line->y1_ = y1;
  line->x2_ = x2;
  line->y2_ = y2;
  line->color_ = color;
  line->width_ = width;
  return AdoptLine(std::move(line));
}

Line& Surface::AdoptLine(std::unique_ptr<Line> line) {
  lines_.push_back(std::move(line));
  update();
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

void Surface::SetBackgroundPainter(std::function<void(QPainter&)> painter) {
  backgroundPainter_ = std::move(painter);
  update();
}

void Surface::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (backgroundPainter_) {
    painter.save();
    backgroundPainter_(painter);
    painter.restore();
  }
  for (const auto& line : lines_) {
    // A flat cap keeps a line of no length invisible and ends lines at their points.
    if (!line->visible_ || line->width_ <= 0) continue;
    painter.setPen(QPen(line->color_, line->width_, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(line->x1_, line->y1_), QPointF(line->x2_, line->y2_));
  }
  PaintBorder(painter);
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
