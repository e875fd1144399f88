#include "app_fixture.h"

#include <QApplication>
#include <cstdlib>

#include "jobs/child_process.h"
#include "jobs/program_folder.h"
#include "support/audio_tools.h"
#include "ui/app_main.h"
#include "ui/app_state.h"
#include "ui/form2.h"
#include "ui/form3.h"

namespace veq::test {

void AppTest::SetUp() {
  App() = AppContext{};
  setenv(kProgramFolderVariable, program_.path().c_str(), 1);
  SetFileDialogScript([this](DialogKind kind, const FileDialogRequest& request) {
    kinds_.push_back(kind);
    requests_.push_back(request);
    if (answers_.empty()) return std::optional<std::string>();
    std::optional<std::string> answer = answers_.front();
    answers_.erase(answers_.begin());
    return answer;
  });
  AppMain(startSource_);
  form_ = App().form1;
  ASSERT_NE(form_, nullptr);
}

void AppTest::TearDown() {
  StopAllRunningCommands();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<Window*>(w)) window->Unload();
  }
  WaitFor([] { return App().form1.isNull() && App().form2.isNull() && App().form3.isNull(); },
          10000);
  SetFileDialogScript({});
  unsetenv(kProgramFolderVariable);
  App() = AppContext{};
}

void AppTest::AnswerDialogs(std::vector<std::optional<std::string>> answers) {
  answers_ = std::move(answers);
}

std::filesystem::path AppTest::OpenGeneratedSource(const std::string& name, double seconds) {
  const auto file = work_ / name;
  GenerateAudio(file, seconds);
  AnswerDialogs({file.string()});
  form().Command1(0).click();
  EXPECT_TRUE(WaitForProbe());
  return file;
}

bool AppTest::WaitForProbe() {
  return WaitFor([] { return !App().form1 || !App().form1->Probing(); });
}

bool AppTest::WaitForPlayedTo(double seconds, int ms) {
  return WaitFor(
      [seconds] {
        const std::optional<double> position =
            App().form1 ? App().form1->PreviewPosition() : std::nullopt;
        return position && *position >= seconds;
      },
      ms);
}

bool AppTest::WaitForPreviewEnd(int ms) {
  return WaitFor([] { return !App().form1 || !App().form1->PreviewPlaying(); }, ms);
}

}  // namespace veq::test
