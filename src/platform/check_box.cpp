#include "platform/check_box.h"

#include "platform/control_support.h"

namespace veq {

CheckBox::CheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {
  PrepareControl(*this);
  connect(this, &QCheckBox::toggled, this, &CheckBox::Click);
}

}  // namespace veq
