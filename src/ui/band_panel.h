#pragma once

#include <QColor>
#include <QLineF>
#include <QPainterPath>
#include <QRect>
#include <QWidget>
#include <functional>
#include <vector>

#include "ui/curve_strokes.h"

namespace veq {

// A straight line the band panel draws, in its client area (inside the border). A flat cap
// ends it at its points and keeps a line of no length invisible.
struct PanelLine {
  QLineF points;
  QColor color = Qt::black;
  int width = 1;
  bool visible = true;
  friend bool operator==(const PanelLine&, const PanelLine&) = default;
};

// The main window's band panel: the response curve, an imported target behind it, the
// centre (0 dB) line and the bands' indicator bars, all painted by the panel itself under
// the band sliders and labels placed on it, inside a two-pixel sunken border. Each change
// repaints the pixels it touches and no others; the changes of one intent are painted in
// one pass.
class BandPanel : public QWidget {
  Q_OBJECT

 public:
  explicit BandPanel(QWidget* parent);

  // The lines are painted in the order they were added.
  int AddLine(const PanelLine& line);
  const PanelLine& Line(int id) const { return lines_[static_cast<std::size_t>(id)]; }
  void SetLine(int id, const PanelLine& line);

  // The curve as strokes in the panel's own pixels (from its outer corner); only where the
  // new drawing differs from the one shown is repainted.
  const std::vector<CurveStroke>& Curve() const { return curve_; }
  void SetCurve(std::vector<CurveStroke> strokes);
  // The imported target drawn behind the curve, in the panel's own pixels; an empty path
  // hides it.
  void SetTarget(const QPainterPath& path);

  // Called before each paint, so that what the panel shows can be brought up to date by
  // its owner when a paint comes first.
  void SetBeforePaint(std::function<void()> beforePaint) { beforePaint_ = std::move(beforePaint); }

 signals:
  // The mouse moved over the panel's own background, with or without a button held.
  void MouseMove();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  // The pixels a line covers in the panel's own coordinates, one to spare for rounding;
  // empty when it is hidden.
  QRect Bounds(const PanelLine& line) const;
  QPoint Origin() const { return contentsRect().topLeft(); }

  std::vector<PanelLine> lines_;
  std::vector<CurveStroke> curve_;
  QPainterPath target_;
  std::function<void()> beforePaint_;
};

}  // namespace veq
