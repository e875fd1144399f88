#include "ui/save_as.h"

#include <filesystem>

#include "jobs/program_folder.h"
#include "jobs/render_refusal.h"
#include "jobs/short_path.h"
#include "jobs/source_file.h"
#include "jobs/staged_output.h"
#include "platform/file_dialog.h"
#include "ui/app_state.h"
#include "ui/dialog_folder.h"
#include "ui/form1.h"
#include "ui/form2.h"

namespace veq {
namespace {

// A refusal as the window words it, with the system's own words when there are any.
std::string WindowRefusalText(RenderRefusal refusal, const std::string& detail = {}) {
  return RefusalText(refusal, RefusalWording::kWindow, {{}, {}, {}, detail});
}

}  // namespace

std::string SourceProblem(const AppContext& app, std::optional<SourceFile>& source) {
  RenderRefusal refusal;
  std::string detail;
  source = OpenSourceToRender(app.SourceShortPath, refusal, detail);
  if (!source) return WindowRefusalText(refusal, detail);
  if (ProbedNoAudioStream(app.SourceProbe)) return WindowRefusalText(RenderRefusal::kNoAudioStream);
  return {};
}

namespace {

// Why the source cannot be rendered; empty when it can, and then `source` holds it opened, as
// the render reads it.
std::string SourceRefusal(const AppContext& app, std::optional<SourceFile>& source) {
  if (std::string problem = SourceProblem(app, source); !problem.empty()) return problem;
  if (IsSameFile(app.OutputPath, app.SourceShortPath)) {
    return WindowRefusalText(RenderRefusal::kOutputIsSource);
  }
  // ffmpeg chooses the output's format by its extension ("All File Types" adds none).
  if (std::filesystem::path(app.OutputPath).extension().empty()) {
    return WindowRefusalText(RenderRefusal::kNoExtension);
  }
  return {};
}

}  // namespace

void StartSaveAs(Window& mainWindow) {
  AppContext& app = App();
  // One Saving window renders one file. While its render runs, another Save As would only
  // relabel it; once it has ended, the next output gets a window of its own.
  if (app.form2 && !app.form2->IsUnloaded() && app.form2->JobStarted()) {
    if (app.form2->JobRunning()) {
      if (app.form1) app.form1->ShowStatusNote({"Not saved: a render is running", {}, true});
      app.form2->ShowModeless();
      return;
    }
    app.form2->Unload();
  }

  FileDialogRequest request;
  request.title = "Save As";
  request.fileName = "";
  request.filter = "WAV Files (*.wav)|*.wav|WMA Files (*.wma)|*.wma|All File Types (*.*)|*.*";
  request.filterIndex = 1;
  request.initialFolder = DialogFolder();
  // The standard save dialog asks before an existing file is replaced. A name typed
  // without an extension could only fail to render, so it gets the chosen filter's.
  request.confirmOverwrite = true;
  request.addFilterExtension = true;
  const std::optional<std::string> chosen = ShowSaveDialog(request, &mainWindow);
  if (!chosen || chosen->empty()) return;

  app.OutputPath = *chosen;
  Form2& form2 = LoadForm2(&mainWindow);
  // ffmpeg writes a staged file beside the chosen one; the chosen name is only ever replaced
  // by a finished render. Whatever is refused here has written nothing.
  std::optional<SourceFile> source;
  std::string refusal = SourceRefusal(app, source);
  std::optional<StagedOutput> staged;
  if (refusal.empty()) {
    StagedOutput::Problem problem;
    staged = StagedOutput::Create(app.OutputPath, problem);
    if (!staged) {
      refusal = RefusalText(RefusalFor(problem.refusal), RefusalWording::kWindow,
                            {{}, {}, {}, problem.reason});
    }
  }
  if (!refusal.empty()) {
    form2.RefuseOutput(app.OutputPath, refusal);
    form2.ShowModeless();
    return;
  }
  std::error_code error;
  app.OutputShortPath = std::filesystem::absolute(app.OutputPath, error).string();

  form2.AddOutput(std::move(*staged), std::move(*source));
  form2.Label1(1).setText(QString::fromStdString(app.OutputShortPath));
  form2.ShowModeless();
}

}  // namespace veq
