/*
 * Shifts positions by the top left corner of the container's contents rectangle: added on the way
 * to Qt, subtracted on the way back. A control without a parent has a zero offset and is left
 * unclipped. Placing or moving a control also recomputes its mask, which depends on where it
 * stands.
 */
#include "ui/client_geometry.h"

#include <QRegion>
#include <QWidget>

#include "platform/surface.h"

namespace veq {
namespace {

QPoint ClientOrigin(const QWidget* container) {
  return container ? container->contentsRect().topLeft() : QPoint();
}

// A control that reaches past its container's client area is cut off at the border
// instead of being drawn over it; its designed size stays as it is.
void ClipToClientArea(QWidget& control) {
  const QWidget* container = control.parentWidget();
  if (!container) return;
  const QRect client = container->contentsRect();
  const QRect place = control.geometry();
  if (client.contains(place)) {
    control.clearMask();
  } else {
    // A mask counts from the control's own corner. With a client area 100 wide from x = 2, a
    // control 20 wide at x = 90 keeps its first 12 columns, 90 to 101.
    control.setMask(QRegion(client.intersected(place).translated(-place.topLeft())));
  }
}

}  // namespace

void Place(QWidget& control, int left, int top, int width, int height) {
  control.setGeometry(
      QRect(QPoint(left, top) + ClientOrigin(control.parentWidget()), QSize(width, height)));
  ClipToClientArea(control);
}

void Move(QWidget& control, int left, int top) {
  control.move(QPoint(left, top) + ClientOrigin(control.parentWidget()));
  ClipToClientArea(control);
}

QRect ClientGeometry(const QWidget& control) {
  return control.geometry().translated(-ClientOrigin(control.parentWidget()));
}

QLineF ClientPoints(const Line& line) {
  return QLineF(line.X1(), line.Y1(), line.X2(), line.Y2())
      .translated(-QPointF(ClientOrigin(&line.Host())));
}

void SetClientPoints(Line& line, const QLineF& points) {
  const QLineF outer = points.translated(QPointF(ClientOrigin(&line.Host())));
  line.SetPoints(outer.x1(), outer.y1(), outer.x2(), outer.y2());
}

Line& AddClientLine(Surface& surface, const QLineF& points, const QColor& color, int width) {
  Line& line = surface.AddLine(0, 0, 0, 0, color, width);
  SetClientPoints(line, points);
  return line;
}

}  // namespace veq
