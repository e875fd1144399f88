#pragma once

#include <QCheckBox>

namespace veq {

// A check box with the value 0 (cleared) or 1 (checked).
// Click is raised whenever the value changes, by the user or by SetValue, before the call
// that changed it returns.
class CheckBox : public QCheckBox {
  Q_OBJECT

 public:
  CheckBox(const QString& caption, QWidget* parent);

  int Value() const { return isChecked() ? 1 : 0; }
  void SetValue(int value) { setChecked(value != 0); }

 signals:
  void Click();
};

}  // namespace veq
