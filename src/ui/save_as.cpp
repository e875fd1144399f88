#include "ui/save_as.h"

#include "jobs/program_folder.h"
#include "jobs/render_job.h"
#include "jobs/short_path.h"
#include "platform/file_dialog.h"
#include "ui/app_state.h"
#include "ui/form2.h"

namespace veq {

void StartSaveAs(Window& mainWindow) {
  FileDialogRequest request;
  request.title = "Save As";
  request.fileName = "";
  request.filter = "WAV Files (*.wav)|*.wav|WMA Files (*.wma)|*.wma|All File Types (*.*)|*.*";
  request.filterIndex = 1;
  request.initialFolder = ProgramFolder() + "/";
  // The standard save dialog asks before an existing file is replaced. A name typed
  // without an extension could only fail to render, so it gets the chosen filter's.
  request.confirmOverwrite = true;
  request.addFilterExtension = true;
  const std::optional<std::string> chosen = ShowSaveDialog(request, &mainWindow);
  if (!chosen || chosen->empty()) return;

  AppContext& app = App();
  app.OutputPath = *chosen;
  std::string notCreatedReason;
  const OutputPreparation prepared =
      PrepareOutputFile(app.OutputPath, app.SourceShortPath, &notCreatedReason);
  if (prepared == OutputPreparation::RefusedSource) {
    // The source is never overwritten: nothing was written, and no render starts.
    Form2& form2 = LoadForm2(&mainWindow);
    form2.RefuseOutput(app.OutputPath);
    form2.ShowModeless();
    return;
  }
  app.OutputShortPath = GetShortPath(app.OutputPath);

  Form2& form2 = LoadForm2(&mainWindow);
  if (prepared == OutputPreparation::CannotCreate) form2.OutputNotCreated(notCreatedReason);
  form2.AddOutput(app.OutputShortPath);
  form2.Label1(1).SetCaption(QString::fromStdString(app.OutputShortPath));
  form2.ShowModeless();
}

}  // namespace veq
