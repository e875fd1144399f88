#pragma once

#include <QPushButton>
#include <QTimer>
#include <array>

#include "core/equalizer_changes.h"
#include "core/equalizer_model.h"
#include "platform/text_box.h"
#include "platform/window.h"

class QWidget;

namespace veq {

// The EQ string window, a view of the equalizer model's EQ string window text: the EQ string
// as last rebuilt, or the user's edit of it (typed or listed). It lets the user edit it, puts
// one filter on each line, copies it to the clipboard or saves it as text. It is created
// hidden and without an owner; ShowForm3 gives it the main window as owner. Closing it tells
// the model, whose text then goes with it.
class Form3 : public Window {
  Q_OBJECT

 public:
  explicit Form3(EqualizerModel& model);

  // Shows what an intent of the model changed: the text and the copy button's caption.
  void ShowChanges(const EqualizerChanges& changes);

  // Puts every filter of the chain on a line of its own.
  void ListIndividualStrings();

  TextArea* Text1;
  // 0 "Save As...", 1 "Close", 2 "List The Strings", 3 "Copy to Clipboard"; each one's
  // objectName is "Command1(<index>)".
  QPushButton& Command1(int index) const { return *command1_.at(index); }
  QTimer* Timer1;  // one shot: restores the caption 1500 ms after a listing

 private:
  void Form_Resize();
  void Text1_Change();
  void Command1_Click(int index);
  void Timer1_Timer();
  void SaveTextAs();
  void CopyText();
  // The box shows the model's text, which the program formatted.
  void ShowText();

  EqualizerModel& model_;
  std::array<QPushButton*, 4> command1_{};
  bool showing_ = false;  // the box is being set from the model: its Change is not an edit
  bool editing_ = false;  // the model is being told of the box's text: it need not be shown
};

// The loaded EQ string window, loading it hidden when there is none.
Form3* LoadForm3(EqualizerModel& model);

// Unloads the EQ string window if it is loaded; its text goes with it.
void UnloadForm3();

// Shows the EQ string window without blocking, above `owner` and first centred on it.
void ShowForm3(QWidget* owner, EqualizerModel& model);

// Hands an intent's changes to the EQ string window: the loaded one shows them; when there is
// none, a text for it (a rebuild) creates it, hidden, holding it.
void ShowEqWindowChanges(EqualizerModel& model, const EqualizerChanges& changes);

}  // namespace veq
