#include "platform/appearance.h"

#include <QPalette>
#include <QWidget>

namespace veq {

QFont DefaultFont() {
  QFont font("Arial");
  font.setPointSizeF(8.25);
  return font;
}

void SetFontSize(QWidget& widget, double points) {
  QFont font = widget.font();
  font.setPointSizeF(points);
  widget.setFont(font);
}

void SetForeColor(QWidget& widget, const QColor& color) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::WindowText, color);
  palette.setColor(QPalette::Text, color);
  palette.setColor(QPalette::ButtonText, color);
  widget.setPalette(palette);
}

void SetBackColor(QWidget& widget, const QColor& color) {
  QPalette palette = widget.palette();
  // Window fills plain widgets, Base the inside of text boxes.
  palette.setColor(QPalette::Window, color);
  palette.setColor(QPalette::Base, color);
  widget.setPalette(palette);
  widget.setAutoFillBackground(true);
}

}  // namespace veq
