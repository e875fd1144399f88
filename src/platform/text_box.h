#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>

namespace veq {

// A single-line text box. Text: setText()/text(); background: SetBackColor (appearance.h);
// input focus: setFocus().
// Events, raised before the call that caused them returns:
//   Change    - the text changed, typed or set by the program (setting the same text again
//               changes nothing and raises nothing);
//   MouseMove - the mouse moved over the box.
class TextBox : public QLineEdit {
  Q_OBJECT

 public:
  TextBox(const QString& text, QWidget* parent);

  void CaretToStart() { setCursorPosition(0); }

 signals:
  void Change();
  void MouseMove();

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
};

// A multi-line, editable text box with both scroll bars and no line wrapping.
// Text: setPlainText()/toPlainText(); lines read back separated by "\n" (a "\r\n" given to
// setPlainText becomes one line break). Background, focus and events as TextBox.
class TextArea : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TextArea(QWidget* parent);

  void CaretToStart() { moveCursor(QTextCursor::Start); }

 signals:
  void Change();
  void MouseMove();

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
};

}  // namespace veq
