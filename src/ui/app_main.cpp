#include "ui/app_main.h"

#include <QTimer>

#include "core/equalizer_state.h"
#include "jobs/program_folder.h"
#include "platform/end_signals.h"
#include "presets/preset_file_location.h"
#include "ui/app_state.h"
#include "ui/form1.h"

namespace veq {
namespace {

constexpr int kStartOuterHeightTwips = 5310;

}  // namespace

void AppMain(const std::optional<std::string>& source) {
  AppContext& app = App();
  Form1* form = new Form1;
  app.form1 = form;

  const PresetFileLocation presetFile = LocatePresetFile(ProgramFolder());
  app.state.PresetFilePath = presetFile.path;
  app.state.PresetStartingFile = presetFile.startingFile;

  form->BuildBandControls();

  form->Label6().hide();
  form->Timer3().stop();

  form->Slider2().setValue(5);
  form->setWindowTitle(kMainWindowTitle);

  for (int index :
       {Form1::kPreviewAudio, Form1::kSaveAs, Form1::kSavePreset, Form1::kCopyEqString}) {
    form->Command1(index).setEnabled(false);
  }

  // The session's end, a closed terminal or Ctrl-C end the program as Exit does: the player
  // stopped, its address removed, a render's staged file removed.
  OnEndSignals(form, [] {
    if (App().form1) App().form1->ExitProgram();
  });

  form->SetOuterHeightTwips(kStartOuterHeightTwips);
  form->ShowModeless();

  // From the event loop, so that the window is on the screen and closing it during the
  // probe ends the program as it always does.
  if (source) {
    QTimer::singleShot(0, form, [form, path = *source] { form->OpenSource(path); });
  }
}

}  // namespace veq
