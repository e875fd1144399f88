#pragma once

#include <string>

#include "platform/button.h"
#include "platform/control_array.h"
#include "platform/text_box.h"
#include "platform/timer.h"
#include "platform/window.h"

class QWidget;

namespace veq {

// The EQ string window: shows the EQ string as the builder last wrote it, lets the user
// edit it, puts one filter on each line, copies it to the clipboard or saves it as text.
// It is created hidden and without an owner; ShowForm3 gives it the main window as owner.
class Form3 : public Window {
  Q_OBJECT

 public:
  Form3();

  // Replaces the text box's text, which raises its Change handling.
  void SetEqText(const std::string& text);

  // Puts every filter of the chain on a line of its own.
  void ListIndividualStrings();

  TextArea* Text1;
  // 0 "Save As...", 1 "Close", 2 "List The Strings", 3 "Copy to Clipboard".
  ControlArray<Button> Command1;
  Timer* Timer1;  // restores the caption 1500 ms after a listing

 private:
  void Form_Resize();
  void Text1_Change();
  void Command1_Click(int index);
  void Timer1_Timer();
  void SaveTextAs();
};

// The loaded EQ string window, loading it hidden when there is none.
Form3* LoadForm3();

// Unloads the EQ string window if it is loaded; its text goes with it.
void UnloadForm3();

// Shows the EQ string window without blocking, above `owner` and first centred on it.
void ShowForm3(QWidget* owner);

}  // namespace veq
