#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>
#include <memory>
#include <vector>

class QPainter;

namespace veq {

class Surface;

// A straight line drawn by its surface (a Panel or a Window), in the surface's pixels.
// Lines are drawn over the surface's background and under its child controls. A change
// repaints where the line was and where it is now. Lines are created by Surface::AddLine
// and live as long as their surface.
class Line {
 public:
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  double X1() const { return look_.x1; }
  double Y1() const { return look_.y1; }
  double X2() const { return look_.x2; }
  double Y2() const { return look_.y2; }
  void SetX1(double x);
  void SetY1(double y);
  void SetX2(double x);
  void SetY2(double y);
  void SetPoints(double x1, double y1, double x2, double y2);

  QColor Color() const { return look_.color; }
  void SetColor(const QColor& color);
  int Width() const { return look_.width; }
  void SetWidth(int pixels);
  bool IsVisible() const { return look_.visible; }
  void SetVisible(bool visible);

  Surface& Host() const { return *host_; }

 private:
  friend class Surface;
  struct Look {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    QColor color = Qt::black;
    int width = 1;
    bool visible = true;
    friend bool operator==(const Look&, const Look&) = default;
  };

  explicit Line(Surface* host) : host_(host) {}
  void Change(const Look& look);
  // The pixels the line covers, with one to spare for rounding; empty when it is hidden.
  QRect DrawnBounds() const;

  Surface* host_;
  Look look_;
};

// A widget that draws lines and reports mouse movement over its own background (movement
// over its child controls is theirs). Base of Panel and Window. Coordinates of children and
// lines count from the widget's top-left corner.
class Surface : public QWidget {
  Q_OBJECT

 public:
  explicit Surface(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
  ~Surface() override;

  Line& AddLine(double x1, double y1, double x2, double y2, const QColor& color, int width = 1);

  // The area inside the border, in pixels (equal to width() and height() without a border).
  // Qt's contentsRect(); the border is drawn by the Panel.
  int InnerWidth() const { return contentsRect().width(); }
  int InnerHeight() const { return contentsRect().height(); }

 signals:
  // The mouse moved over the surface's own background, with or without a button held.
  void MouseMove();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  friend class Line;
  // Drawn over the lines; Panel draws its border here.
  virtual void PaintBorder(QPainter& painter);

  std::vector<std::unique_ptr<Line>> lines_;
};

}  // namespace veq
