// The main window's command buttons, its preset options and the way the program ends.
#include <QCoreApplication>

#include "jobs/child_process.h"
#include "platform/clipboard.h"
#include "presets/preset_loading.h"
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
      ShowForm3(this, model_);
      break;
    case kSavePreset:
      if (const auto result = SavePreset(model_, PresetFile())) {
        ShowSaveResult(model_.CurrentPreset(), *result);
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
  PutClipboardText(QString::fromStdString(model_.EqString()));
  model_.CopyEqString();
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
  SelectPreset(model_, PresetFile(), index);
}

}  // namespace veq
