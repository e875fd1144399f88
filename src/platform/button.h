#pragma once

#include <QPushButton>

namespace veq {

// A command button. Caption: setText()/text(); enabled: setEnabled().
// Click is raised by a user's click or by click() from the program; a disabled button
// raises none.
class Button : public QPushButton {
  Q_OBJECT

 public:
  Button(const QString& caption, QWidget* parent);

 signals:
  void Click();
};

}  // namespace veq
