// The main window's jobs: choosing the source and probing its duration.
#include <QColor>

#include "jobs/output_readers.h"
#include "jobs/program_folder.h"
#include "jobs/short_path.h"
#include "jobs/source_file.h"
#include "jobs/source_render.h"
#include "platform/appearance.h"
#include "platform/colors.h"
#include "platform/event_loop.h"
#include "platform/file_dialog.h"
#include "ui/app_state.h"
#include "ui/dialog_folder.h"
#include "ui/form1.h"

namespace veq {

void Form1::OpenSourceFile() {
  SetBackColor(Text1(), FromPacked(kPackedButtonFace));

  FileDialogRequest request;
  request.title = "Open Source File";
  request.fileName = "";
  request.filter =
      "WMA Files (*.wma)|*.wma|MP3 Files (*.mp3)|*.mp3|WAV Files (*.wav)|*.wav|All Files (*.*)|*.*";
  request.filterIndex = 4;
  request.initialFolder = DialogFolder();
  const std::optional<std::string> chosen = ShowOpenDialog(request, this);
  if (!chosen || chosen->empty()) return;
  OpenSource(*chosen);
}

void Form1::OpenSource(const std::string& path) {
  AppContext& app = App();
  app.SourceShortPath.clear();
  app.SourceShortPath = GetShortPath(path);

  Text1().setText("");
  Text1().setText(QString::fromStdString(app.SourceShortPath));
  SetBackColor(Text1(), QColor(192, 192, 192));

  for (int index : {kPreviewAudio, kSaveAs, kShowEqString, kSavePreset, kCopyEqString}) {
    Command1(index).setEnabled(true);
  }
  GetSourceDuration();
}

void Form1::GetSourceDuration() {
  objDOS.Store(std::make_shared<DOSOutputs>());
  std::shared_ptr<DOSOutputs> runner = objDOS.Get();
  probe_ = ProbeReader();
  App().SourceProbe = ProbeFacts();
  // A new source's rate is unknown until its probe reads it.
  App().SourceSampleRate = 0;
  model_.SetSourceSampleRate(0);
  // The probe reads the file checked to be a regular one: a pipe would hold it (and the
  // window) up for ever, and a folder or a device is no sound. Nothing is known of such a
  // source, and Save As refuses it.
  SourceFile::Refusal refusal;
  const std::optional<SourceFile> source = SourceFile::Open(App().SourceShortPath, refusal);
  if (!source) return;
  PrepareProbe(*runner, ProgramFolder(), *source);
  probing_ = true;
  runner->ExecuteCommand();
  probing_ = false;
  runner.reset();
  // A probe run inside a preview's event pass took this window's subscription; the preview
  // takes it back, so its output keeps the windows going.
  if (preview_) objDOS.Store(preview_->runner);
}

void Form1::objDOS_ReceiveOutputs(const std::string& CommandOutputs) {
  Yield();
  if (!probing_) {
    // During a preview a chunk is read on its own.
    if (const std::optional<std::string> duration = ReadDuration(CommandOutputs)) {
      App().SourceDuration = *duration;
    }
    return;
  }
  // The probe's lines are read whole, also when one is split between two chunks; its first
  // audio stream gives the source's sample rate.
  const bool hadDuration = probe_.Facts().duration.has_value();
  const bool hadAudio = !probe_.Facts().audioStreams.empty();
  probe_.Receive(CommandOutputs);
  const ProbeFacts& facts = probe_.Facts();
  AppContext& app = App();
  if (!hadDuration && facts.duration) app.SourceDuration = *facts.duration;
  if (!hadAudio && !facts.audioStreams.empty() && facts.audioStreams.front().sampleRate > 0) {
    app.SourceSampleRate = facts.audioStreams.front().sampleRate;
    model_.SetSourceSampleRate(app.SourceSampleRate);
  }
  if (facts.ended) app.SourceProbe = facts;
}

}  // namespace veq
