#pragma once

#include <QColor>
#include <QLineF>
#include <QRect>

class QWidget;

namespace veq {

class Line;
class Surface;

// The main window's layout counts positions from the client area of each container, that
// is inside a panel's sunken border; Qt counts child positions from the outer corner. These
// helpers convert between the two so that layout numbers and formulas stay as designed.

// Places a control in its container's client area; what reaches past it is cut off at the
// border, as the client area clips its controls.
void Place(QWidget& control, int left, int top, int width, int height);
void Move(QWidget& control, int left, int top);

// The control's place and size in its container's client area.
QRect ClientGeometry(const QWidget& control);

// A line's end points in its surface's client area.
QLineF ClientPoints(const Line& line);
void SetClientPoints(Line& line, const QLineF& points);

// A new line on a surface, its end points given in the surface's client area.
Line& AddClientLine(Surface& surface, const QLineF& points, const QColor& color, int width);

}  // namespace veq
