#pragma once

#include <QColor>
#include <QFont>

class QWidget;

namespace veq {

// The windows' font: Arial 8.25 pt (fontconfig maps Arial to Liberation Sans on Debian).
QFont DefaultFont();

// Keeps the widget's font family and changes its size; points may be fractional (8.25, 6.75).
void SetFontSize(QWidget& widget, double points);

// Text colour of labels, option buttons, check boxes and text boxes.
void SetForeColor(QWidget& widget, const QColor& color);

// Makes the widget opaque with this background colour (panels, windows, labels, option
// buttons, check boxes, text boxes). For a label this ends its transparency; see Label.
void SetBackColor(QWidget& widget, const QColor& color);

}  // namespace veq
