#include "ui/band_panel.h"

#include <qdrawutil.h>

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

#include "platform/colors.h"

namespace veq {
namespace {

constexpr int kBorderWidth = 2;

}  // namespace

BandPanel::BandPanel(QWidget* parent) : QWidget(parent) {
  setContentsMargins(kBorderWidth, kBorderWidth, kBorderWidth, kBorderWidth);
  // Movement over a control on the panel is the control's; over the panel it is its own.
  setMouseTracking(true);
  setAttribute(Qt::WA_NoMousePropagation);
}

int BandPanel::AddLine(const PanelLine& line) {
  lines_.push_back(line);
  update(Bounds(line));
  return static_cast<int>(lines_.size()) - 1;
}

void BandPanel::SetLine(int id, const PanelLine& line) {
  PanelLine& shown = lines_[static_cast<std::size_t>(id)];
  if (shown == line) return;
  // A bar moving over the panel repaints its own column only, once for where it was and
  // where it is (a band's bar always reaches the centre line, so the two overlap).
  const QRect before = Bounds(shown);
  shown = line;
  update(before | Bounds(shown));
}

QRect BandPanel::Bounds(const PanelLine& line) const {
  if (!line.visible || line.width <= 0) return {};
  const double reach = line.width / 2.0 + 1;
  const QLineF& p = line.points;
  const QPointF topLeft(std::min(p.x1(), p.x2()) - reach, std::min(p.y1(), p.y2()) - reach);
  const QPointF bottomRight(std::max(p.x1(), p.x2()) + reach, std::max(p.y1(), p.y2()) + reach);
  return QRectF(topLeft, bottomRight).toAlignedRect().translated(Origin());
}

void BandPanel::SetCurve(std::vector<CurveStroke> strokes) {
  // The rest of the panel keeps its pixels: a step of one band repaints the curve around
  // that band, not the sliders and labels over the rest of it.
  for (const QRect& area : ChangedAreas(curve_, strokes)) update(area);
  curve_ = std::move(strokes);
}

void BandPanel::SetTarget(const QPainterPath& path) {
  if (path == target_) return;
  target_ = path;
  update();
}

void BandPanel::paintEvent(QPaintEvent* event) {
  // Normally settled before the repaint (repaints are posted behind other events); a paint
  // that comes first brings the panel up to date itself.
  if (beforePaint_) beforePaint_();
  QPainter painter(this);
  const QRect dirty = event->rect();
  if (!target_.isEmpty()) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 160), 1.5, Qt::DashLine));
    painter.drawPath(target_);
    painter.restore();
  }
  for (const CurveStroke& stroke : curve_) {
    if (!stroke.rect.intersects(dirty)) continue;
    painter.fillRect(stroke.rect, FromPacked(stroke.clipped ? kCurveClippedColor : kCurveColor));
  }
  painter.translate(Origin());
  for (const PanelLine& line : lines_) {
    // Stroking costs even where nothing of the line is repainted.
    if (!Bounds(line).intersects(dirty)) continue;
    painter.setPen(QPen(line.color, line.width, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(line.points);
  }
  painter.resetTransform();
  // The two-pixel sunken edge of the classic desktop, drawn over the lines; a repaint
  // inside it leaves it be.
  if (!contentsRect().contains(dirty)) qDrawWinPanel(&painter, rect(), palette(), true);
}

void BandPanel::mouseMoveEvent(QMouseEvent* event) {
  emit MouseMove();
  event->accept();
}

}  // namespace veq
