#pragma once

#include <QRadioButton>

namespace veq {

// An option button. The option buttons that are direct children of the same widget form
// one exclusive group; buttons in a container nested inside it form groups of their own
// (put each group in its own Panel). Value: isChecked(); select: setChecked(true); the
// selected button of a group cannot be unselected, only another one selected.
// Tool tip: setToolTip().
//
// Events, each raised before the call that caused it returns:
//   Click     - the button became selected, by the user or by setChecked(true); also a
//               user's click on the button that is already selected. Selecting the one
//               that is selected from the program raises nothing.
//   MouseMove - the mouse moved over the button.
class OptionButton : public QRadioButton {
  Q_OBJECT

 public:
  OptionButton(const QString& caption, QWidget* parent);

 signals:
  void Click();
  void MouseMove();

 protected:
  void nextCheckState() override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  bool selectedByClick_ = false;
};

}  // namespace veq
