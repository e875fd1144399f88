#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace veq {

class Surface;

// A straight line drawn by its surface (a Panel or a Window), in the surface's pixels.
// Lines are drawn over the surface's background and under its child controls. Every
// change repaints the surface. Lines are created by Surface::AddLine and live as long as
// their surface.
class Line {
 public:
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  double X1() const { return x1_; }
  double Y1() const { return y1_; }
  double X2() const { return x2_; }
  double Y2() const { return y2_; }
  void SetX1(double x);
  void SetY1(double y);
  void SetX2(double x);
  void SetY2(double y);
  void SetPoints(double x1, double y1, double x2, double y2);

  QColor Color() const { return color_; }
  void SetColor(const QColor& color);
  int Width() const { return width_; }
  void SetWidth(int pixels);
  bool IsVisible() const { return visible_; }
  void SetVisible(bool visible);

  Surface& Host() const { return *host_; }

  // A hidden copy on the same surface (run-time members of line arrays).
  Line* Clone() const;

 private:
  friend class Surface;
  explicit Line(Surface* host) : host_(host) {}
  void Changed();

  Surface* host_;
  double x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
  QColor color_ = Qt::black;
  int width_ = 1;
  bool visible_ = true;
};

// A black rectangular frame drawn by its surface, optionally filled with black vertical
// hatch lines.
// Unlike lines, shapes are drawn above the surface's child controls (a frame with hatching
// over coloured labels makes a segmented level meter). A control raised later with
// QWidget::raise() goes above them. Created by Surface::AddShape.
class Shape {
 public:
  Shape(const Shape&) = delete;
  Shape& operator=(const Shape&) = delete;

  QRect Bounds() const { return bounds_; }
  void SetBounds(const QRect& bounds);
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int pixels);  // the frame is drawn inside the bounds
  bool HasVerticalHatch() const { return hatch_; }
  void SetVerticalHatch(bool on);
  bool IsVisible() const { return visible_; }
  void SetVisible(bool visible);

 private:
  friend class Surface;
  explicit Shape(Surface* host) : host_(host) {}
  void Changed();

  Surface* host_;
  QRect bounds_;
  int borderWidth_ = 1;
  bool hatch_ = false;
  bool visible_ = true;
};

// A widget that draws lines and shapes and reports mouse movement over its own background
// (movement over its child controls is theirs). Base of Panel and Window. Coordinates of
// children, lines and shapes count from the widget's top-left corner.
class Surface : public QWidget {
  Q_OBJECT

 public:
  explicit Surface(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
  ~Surface() override;

  Line& AddLine(double x1, double y1, double x2, double y2, const QColor& color, int width = 1);
  Shape& AddShape(const QRect& bounds, int borderWidth);

  // The area inside the border, in pixels (equal to width() and height() without a border).
  // Qt's contentsRect(); the border is drawn by the Panel.
  int InnerWidth() const { return contentsRect().width(); }
  int InnerHeight() const { return contentsRect().height(); }

  // A drawing of the surface's own, painted over its background and under its lines,
  // shapes and child controls, in the surface's pixels. An empty function removes it.
  void SetBackgroundPainter(std::function<void(QPainter&)> painter);

 signals:
  // The mouse moved over the surface's own background, with or without a button held.
  void MouseMove();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  friend class Line;
  friend class Shape;
  class ShapeLayer;

  Line& AdoptLine(std::unique_ptr<Line> line);
  void PaintShapes(QPainter& painter) const;
  // Drawn over the lines; Panel draws its border here.
  virtual void PaintBorder(QPainter& painter);
  void ShapesChanged();

  std::function<void(QPainter&)> backgroundPainter_;
  std::vector<std::unique_ptr<Line>> lines_;
  std::vector<std::unique_ptr<Shape>> shapes_;
  ShapeLayer* shapeLayer_ = nullptr;  // created with the first shape
};

}  // namespace veq
