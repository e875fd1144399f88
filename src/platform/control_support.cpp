#include "platform/control_support.h"

#include <QWidget>

namespace veq {

void PrepareControl(QWidget& control) {
  control.setMouseTracking(true);
  control.setAttribute(Qt::WA_NoMousePropagation);
}

void CopyLook(const QWidget& from, QWidget& to) {
  to.setGeometry(from.geometry());
  to.setFont(from.font());
  to.setPalette(from.palette());
  to.setAutoFillBackground(from.autoFillBackground());
  to.setToolTip(from.toolTip());
  to.setEnabled(from.isEnabled());
  to.hide();
}

}  // namespace veq
