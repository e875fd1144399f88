#include "platform/text_box.h"

#include <QFont>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/control_support.h"

namespace veq {

TextBox::TextBox(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
  PrepareControl(*this);
  connect(this, &QLineEdit::textChanged, this, &TextBox::Change);
}

void TextBox::mouseMoveEvent(QMouseEvent* event) {
  emit MouseMove();
  QLineEdit::mouseMoveEvent(event);
}

TextArea::TextArea(QWidget* parent) : QPlainTextEdit(parent) {
  PrepareControl(*this);
  viewport()->setMouseTracking(true);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  connect(this, &QPlainTextEdit::textChanged, this, &TextArea::OnDocumentTextChanged);
}

void TextArea::SetFormattedText(const QString& text) {
  setPlainText(text);
  pendingShaped_ = false;
  pendingFormatted_ = true;
}

void TextArea::setPlainText(const QString& text) {
  pendingShaped_ = shaped_;
  pendingFormatted_ = false;
  // Like QPlainTextEdit, every setting raises Change once, also one that keeps the text.
  pendingText_ = text;
  if (isVisible() && !showPosted_) {
    showPosted_ = true;
    QMetaObject::invokeMethod(
        this, [this] { showPosted_ = false; }, Qt::QueuedConnection);
  }
  emit Change();
}

QString TextArea::toPlainText() const {
  // Read back as the document holds it (line breaks, separators), so it takes the text first.
  ShowPendingText();
  return QPlainTextEdit::toPlainText();
}

void TextArea::appendPlainText(const QString& text) {
  ShowPendingText();
  QPlainTextEdit::appendPlainText(text);
}

QTextDocument* TextArea::document() const {
  ShowPendingText();
  return QPlainTextEdit::document();
}

QTextCursor TextArea::textCursor() const {
  ShowPendingText();
  return QPlainTextEdit::textCursor();
}

void TextArea::moveCursor(QTextCursor::MoveOperation operation, QTextCursor::MoveMode mode) {
  ShowPendingText();
  QPlainTextEdit::moveCursor(operation, mode);
}

void TextArea::CaretToStart() {
  moveCursor(QTextCursor::Start);
}

void TextArea::ShowPendingText() const {
  if (!pendingText_) return;
  const QString text = std::move(*pendingText_);
  pendingText_.reset();
  // The text and its Change went out when it was set; the display only catches up.
  showing_ = true;
  auto* self = const_cast<TextArea*>(this);
  self->UseShaping(pendingShaped_);
  if (pendingFormatted_) {
    self->ReplaceShownText(text);
  } else {
    self->QPlainTextEdit::setPlainText(text);
  }
  showing_ = false;
}

void TextArea::ReplaceShownText(const QString& text) {
  QTextDocument* shown = QPlainTextEdit::document();
  // Switching undo off empties its stacks, as setPlainText does.
  const bool undo = shown->isUndoRedoEnabled();
  shown->setUndoRedoEnabled(false);
  QTextCursor edit(shown);
  // Inside the edit block the cursor's moves lay nothing out; the document lays the new text
  // out once, when the block ends.
  edit.beginEditBlock();
  edit.setPosition(shown->characterCount() - 1, QTextCursor::KeepAnchor);
  edit.insertText(text);
  edit.endEditBlock();
  shown->setUndoRedoEnabled(undo);
  shown->setModified(false);
  // The caret at the start with nothing selected, scrolled into view. Moved, not set: setting
  // a cursor would also show or hide the caret by the focus, which setPlainText leaves alone.
  QPlainTextEdit::moveCursor(QTextCursor::Start);
}

void TextArea::OnDocumentTextChanged() {
  if (showing_) return;
  // The user's text may hold what only shaping draws right (ligatures, kerning pairs).
  UseShaping(true);
  emit Change();
}

void TextArea::UseShaping(bool on) {
  if (shaped_ == on) return;
  shaped_ = on;
  QFont shown = font();
  const int strategy = shown.styleStrategy();
  shown.setStyleStrategy(static_cast<QFont::StyleStrategy>(on ? strategy & ~QFont::PreferNoShaping
                                                              : strategy | QFont::PreferNoShaping));
  setFont(shown);
}

bool TextArea::event(QEvent* event) {
  // Whatever the box is about to handle (its posted catch-up, showing, a key) works on the
  // latest text.
  ShowPendingText();
  return QPlainTextEdit::event(event);
}

bool TextArea::viewportEvent(QEvent* event) {
  ShowPendingText();
  return QPlainTextEdit::viewportEvent(event);
}

void TextArea::mouseMoveEvent(QMouseEvent* event) {
  emit MouseMove();
  QPlainTextEdit::mouseMoveEvent(event);
}

}  // namespace veq
