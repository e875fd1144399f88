#include "platform/button.h"

#include "platform/control_support.h"

namespace veq {

Button::Button(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
  PrepareControl(*this);
  connect(this, &QPushButton::clicked, this, &Button::Click);
}

}  // namespace veq
