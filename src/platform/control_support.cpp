#include "platform/control_support.h"

#include <QWidget>

namespace veq {

void PrepareControl(QWidget& control) {
  control.setMouseTracking(true);
  control.setAttribute(Qt::WA_NoMousePropagation);
}

}  // namespace veq
