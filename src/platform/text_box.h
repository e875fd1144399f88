#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <optional>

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
// setPlainText becomes one line break). Background and focus as TextBox; MouseMove as
// TextBox; Change is raised by every setPlainText (also one that keeps the text) and by typing.
//
// Laying a long line out costs far more than keeping it, and a program may write the box many
// times in one handler (or while it is hidden) for one text the user ever sees. So the box
// keeps the text it is given at once, raises Change at once, and hands the text to its
// document (and so to its layout and scroll bars) when it next handles an event, which is the
// next pass of the event loop while it is visible and its showing while it is hidden, or when
// the text or the cursor is asked for. The functions below that share QPlainTextEdit's names
// are the box's own: call them through a TextArea. Other QPlainTextEdit functions called
// between a setPlainText and the next event see the text from before it.
class TextArea : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TextArea(QWidget* parent);

  void setPlainText(const QString& text);
  // setPlainText for a text the program formats from an alphabet that the box's font draws
  // the same with and without its shaping step (the EQ string): the box lays it out without
  // that step, which is most of the cost of laying out a long line, until the user edits it.
  // A later setPlainText keeps the layout chosen; the user's first edit goes back to shaping.
  // The box ends as setPlainText leaves it (caret at the start, nothing selected, nothing to
  // undo, scrolled to the caret), but its document lays the line out once instead of three
  // times: the text replaces the old one in one edit of the document.
  void SetFormattedText(const QString& text);
  QString toPlainText() const;
  void appendPlainText(const QString& text);
  QTextDocument* document() const;
  QTextCursor textCursor() const;
  void moveCursor(QTextCursor::MoveOperation operation,
                  QTextCursor::MoveMode mode = QTextCursor::MoveAnchor);

  void CaretToStart();

 signals:
  void Change();
  void MouseMove();

 protected:
  bool event(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  // Gives a text set since the last event to the display.
  void ShowPendingText() const;
  void OnDocumentTextChanged();
  void UseShaping(bool on);
  // The display's text replaced by `text` in one edit, ending as QPlainTextEdit::setPlainText
  // ends.
  void ReplaceShownText(const QString& text);

  mutable std::optional<QString> pendingText_;
  bool showPosted_ = false;
  mutable bool showing_ = false;  // the display is taking the pending text
  bool shaped_ = true;            // the text is laid out with the font's shaping step
  mutable bool pendingShaped_ = true;
  mutable bool pendingFormatted_ = false;  // the pending text is the program's formatted one
};

}  // namespace veq
