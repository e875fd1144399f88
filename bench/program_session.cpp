#include "program_session.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdlib>
#include <string>
#include <system_error>

#include "jobs/program_folder.h"
#include "platform/file_dialog.h"
#include "platform/window.h"
#include "ui/app_main.h"
#include "ui/app_state.h"
#include "ui/form1.h"
#include "ui/form2.h"
#include "ui/form3.h"

namespace veq::bench {

void ProcessEvents() {
  QApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool WaitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  // Sleeps between events instead of spinning, so the wait takes no processor from what is
  // being measured; the tick makes sure the condition is looked at now and then.
  QTimer tick;
  tick.start(10);
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

Form1& StartProgram() {
  App() = AppContext{};
  AppMain();
  return *App().form1;
}

void StopProgram() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<Window*>(widget)) window->Unload();
  }
  WaitFor([] { return App().form1.isNull() && App().form2.isNull() && App().form3.isNull(); },
          10000);
  App() = AppContext{};
}

TempProgramFolder::TempProgramFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "veq-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  setenv(kProgramFolderVariable, path_.c_str(), 1);
}

TempProgramFolder::~TempProgramFolder() {
  unsetenv(kProgramFolderVariable);
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

ProgramSession::ProgramSession() : form_(&StartProgram()) {
  ProcessEvents();
}

ProgramSession::~ProgramSession() {
  StopProgram();
  SetFileDialogScript({});
}

}  // namespace veq::bench
