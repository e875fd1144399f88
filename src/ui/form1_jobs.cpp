// The main window's jobs: choosing the source and probing its duration.
#include <QColor>
#include <QPointer>
#include <utility>

#include "jobs/output_readers.h"
#include "jobs/program_folder.h"
#include "jobs/short_path.h"
#include "jobs/source_file.h"
#include "jobs/source_render.h"
#include "platform/appearance.h"
#include "platform/colors.h"
#include "platform/file_dialog.h"
#include "platform/output_watch.h"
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
  afterProbe_ = nullptr;  // what was to follow an earlier probe
  objDOS.Store(std::make_shared<DOSOutputs>());
  std::shared_ptr<DOSOutputs> runner = objDOS.Get();
  probe_ = ProbeReader();
  App().SourceProbe = ProbeFacts();
  // A new source's rate is unknown until its probe reads it.
  App().SourceSampleRate = 0;
  model_.SetSourceSampleRate(0);
  // The probe reads the file checked to be a regular one: a pipe would hold it up for ever,
  // and a folder or a device is no sound. Nothing is known of such a source, and Save As
  // refuses it.
  SourceFile::Refusal refusal;
  const std::optional<SourceFile> source = SourceFile::Open(App().SourceShortPath, refusal);
  if (source) PrepareProbe(*runner, ProgramFolder(), *source);
  // The child holds the source's descriptor from its start on.
  if (!source || !runner->StartCommand()) {
    EndProbe();
    return;
  }
  probing_ = true;
  // The event loop reads the probe's output as it comes; the run goes on to its end also when
  // another probe takes its place or the window goes meanwhile, unheard from then on.
  QPointer<Form1> self(this);
  WatchDescriptor(
      runner->OutputDescriptor(), [runner] { return runner->ReadOutputs(); },
      [runner, self] {
        if (self && self->probing_ && self->objDOS.Get() == runner) self->EndProbe();
      });
}

void Form1::EndProbe() {
  probing_ = false;
  // A probe run while a preview plays took this window's subscription; the preview takes it
  // back, so that its output is read as before.
  if (preview_) objDOS.Store(preview_->runner);
  std::function<void()> after = std::exchange(afterProbe_, nullptr);
  const bool preview = std::exchange(previewAfterProbe_, false);
  // Once the program ends, nothing more starts.
  if (ending_) return;
  if (after) after();
  // A preview pressed while the probe ran plays the source as the probe has read it.
  if (preview) AudioPreview();
}

void Form1::WhenProbed(std::function<void()> action) {
  if (probing_) {
    afterProbe_ = std::move(action);
  } else {
    action();
  }
}

void Form1::objDOS_ReceiveOutputs(const std::string& CommandOutputs) {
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
