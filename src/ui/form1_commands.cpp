// The main window's command buttons, its preset options and the way the program ends.
#include <QCoreApplication>

#include "core/eq_string_builder.h"
#include "jobs/child_process.h"
#include "platform/clipboard.h"
#include "presets/preset_store.h"
#include "ui/app_state.h"
#include "ui/form1.h"
#include "ui/form2.h"
#include "ui/form3.h"
#include "ui/save_as.h"

namespace veq {

void Form1::Command1_Click(int index) {
  switch (index) {
    case kOpenSource:
      OpenSourceFile();
      break;
    case kPreviewAudio:
      AudioPreview();
      break;
    case kSaveAs:
      StartSaveAs(*this);
      break;
    case kShowEqString:
      ShowForm3(this);
      break;
    case kSavePreset:
      if (const auto result = SavePreset(App().state, *this)) {
        ShowSaveResult(App().state.CurrentPreset, *result);
      }
      break;
    case kCopyEqString:
      CopyEqString();
      break;
    case kExit:
      ExitProgram();
      break;
    default:
      break;
  }
}

void Form1::ShowSaveResult(int preset, const PresetSaveResult& result) {
  const std::string name = "Preset " + std::to_string(preset);
  if (result.saved) {
    ShowStatusNote({name + " saved", "Saved in " + result.file, false});
  } else {
    ShowStatusNote(
        {name + " not saved: " + result.reason,
         "Not saved in " + result.file + " (" + result.reason + "); the file is as it was.", true});
  }
}

void Form1::CopyEqString() {
  ClearClipboard();
  PutClipboardText(QString::fromStdString(App().state.EqString));
  Command1(kCopyEqString).setText(kDataOnClipboard);
}

void Form1::ExitProgram() {
  if (App().form2) App().form2->Unload();
  Unload();  // its closing runs CleanUnload
  CleanUnload();
}

void Form1::CleanUnload() {
  if (ending_) return;
  ending_ = true;
  UnloadForm3();
  if (App().form2) App().form2->Unload();
  Unload();
  // Nothing the program started may outlive its window: no player keeps playing and no
  // render keeps writing. The render window removes its cut output as its job returns.
  StopPreviewPlayer();
  StopAllRunningCommands();
  QCoreApplication::exit(0);
}

void Form1::Option1_Click(int index) {
  veq::Option1_Click(App().state, *this, GlideTicks, index);
}

void Form1::SelectRangeOption(int index) {
  Option2(index).setChecked(true);
}

void Form1::SelectLowCutOption(int index) {
  Option3(index).setChecked(true);
}

void Form1::SetBandWidthSliderValue(int value) {
  Slider3().setValue(value);
}

void Form1::RunGainSliderScroll() {
  Slider2_Change();
}

void Form1::SetPresetCaption(const std::string& text) {
  Label7(kPresetStatus).SetCaption(QString::fromStdString(text));
}

void Form1::SetValueReadout(const std::string& text) {
  ShowValueReadout(text);
}

void Form1::EnableGlideTimer() {
  Timer3().SetEnabled(true);
}

}  // namespace veq
