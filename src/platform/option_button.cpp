#include "platform/option_button.h"

#include "platform/control_support.h"

namespace veq {

OptionButton::OptionButton(const QString& caption, QWidget* parent)
    : QRadioButton(caption, parent) {
  PrepareControl(*this);
  connect(this, &QRadioButton::toggled, this, [this](bool on) {
    if (on) emit Click();
  });
  // A click on the selected button changes nothing (Qt skips nextCheckState) but still
  // counts; a click that selects the button has raised Click through toggled already.
  connect(this, &QRadioButton::clicked, this, [this] {
    const bool selectedByThisClick = stateChangedByClick_;
    stateChangedByClick_ = false;
    if (!selectedByThisClick) emit Click();
  });
}

void OptionButton::nextCheckState() {
  stateChangedByClick_ = true;
  QRadioButton::nextCheckState();
}

void OptionButton::mouseMoveEvent(QMouseEvent* event) {
  emit MouseMove();
  QRadioButton::mouseMoveEvent(event);
}

}  // namespace veq
