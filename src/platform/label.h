#pragma once

#include <QLabel>

namespace veq {

// A label showing plain text, top-aligned, transparent until SetBackColor gives it a
// background (SetTransparent(true) makes it transparent again; the later call wins).
// Text colour: SetForeColor; font size: SetFontSize (appearance.h). Bring to the front:
// raise().
//
// Events: MouseUp (a mouse button was released over the label) and MouseMove.
class Label : public QLabel {
  Q_OBJECT

 public:
  Label(const QString& caption, QWidget* parent);

  QString Caption() const { return text(); }
  // Sets the text; an auto-sized label then fits itself to it.
  void SetCaption(const QString& caption);

  // Qt::AlignLeft, Qt::AlignHCenter or Qt::AlignRight; the text stays at the top.
  void SetHorizontalAlignment(Qt::Alignment horizontal);

  bool IsTransparent() const { return !autoFillBackground(); }
  void SetTransparent(bool transparent) { setAutoFillBackground(!transparent); }

  // An auto-sized label takes the size of its text whenever the text or font changes
  // (and at once when switched on); an explicit resize holds until then.
  bool IsAutoSize() const { return autoSize_; }
  void SetAutoSize(bool on);

  // A hidden copy in the same container: caption, alignment, colours, transparency, font,
  // auto-size, place and size (run-time members of label arrays).
  Label* Clone() const;

 signals:
  void MouseUp();
  void MouseMove();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  bool autoSize_ = false;
};

}  // namespace veq
