#include "platform/label.h"

#include <QMouseEvent>

#include "platform/control_support.h"

namespace veq {

Label::Label(const QString& caption, QWidget* parent) : QLabel(parent) {
  PrepareControl(*this);
  setTextFormat(Qt::PlainText);  // captions such as "<%OutPutFile%>" are shown as they are
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setText(caption);
}

void Label::SetCaption(const QString& caption) {
  setText(caption);
  if (autoSize_) adjustSize();
}

void Label::SetHorizontalAlignment(Qt::Alignment horizontal) {
  setAlignment((horizontal & Qt::AlignHorizontal_Mask) | Qt::AlignTop);
}

void Label::SetAutoSize(bool on) {
  autoSize_ = on;
  if (on) adjustSize();
}

Label* Label::Clone() const {
  auto* copy = new Label(text(), parentWidget());
  CopyLook(*this, *copy);
  copy->setAlignment(alignment());
  copy->setWordWrap(wordWrap());
  copy->autoSize_ = autoSize_;
  return copy;
}

void Label::mousePressEvent(QMouseEvent* event) {
  event->accept();  // the release then comes back to this label
}

void Label::mouseReleaseEvent(QMouseEvent* event) {
  if (rect().contains(event->position().toPoint())) emit MouseUp();
  event->accept();
}

void Label::mouseMoveEvent(QMouseEvent* event) {
  emit MouseMove();
  event->accept();
}

void Label::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange && autoSize_) adjustSize();
}

}  // namespace veq
