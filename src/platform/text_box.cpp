#include "platform/text_box.h"

#include "platform/control_support.h"

namespace veq {

TextBox::TextBox(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
  PrepareControl(*this);
  connect(this, &QLineEdit::textChanged, this, &TextBox::Change);
}

void TextBox::mouseMoveEvent(QMouseEvent* event) {
  emit MouseMove();
  QLineEdit::mouseMoveEvent(event);
}

TextArea::TextArea(QWidget* parent) : QPlainTextEdit(parent) {
  PrepareControl(*this);
  viewport()->setMouseTracking(true);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  connect(this, &QPlainTextEdit::textChanged, this, &TextArea::Change);
}

void TextArea::mouseMoveEvent(QMouseEvent* event) {
  emit MouseMove();
  QPlainTextEdit::mouseMoveEvent(event);
}

}  // namespace veq
