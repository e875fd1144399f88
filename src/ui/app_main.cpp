#include "ui/app_main.h"

#include <QWidget>

namespace veq {

void AppMain() {
  auto* window = new QWidget;
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle("Veltrano Graphic Equalizer");
  window->resize(1170, 361);
  window->show();
}

}  // namespace veq
