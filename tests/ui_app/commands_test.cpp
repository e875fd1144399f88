#include <QApplication>
#include <QTimer>

#include "app_fixture.h"
#include "platform/clipboard.h"
#include "support/audio_tools.h"
#include "support/process_census.h"
#include "support/staged_files.h"
#include "support/tool_front_end.h"
#include "ui/app_state.h"
#include "ui/form2.h"
#include "ui/form3.h"

namespace veq {
namespace {

using test::AppTest;

TEST_F(AppTest, ClipboardButtonCopiesTheEqStringAndCyclesItsCaption) {
  OpenGeneratedSource("a.wav", 1);
  form().Slider1(3).setValue(4);
  const std::string chain = App().state.EqString;
  ASSERT_FALSE(chain.empty());
  for (int press = 0; press < 2; ++press) {
    form().Command1(8).click();
    EXPECT_EQ(ClipboardText().toStdString(), chain);
    EXPECT_EQ(form().Command1(8).text(), "Data On Clipboard");
  }
  form().Slider2().setValue(7);  // a gain change also counts
  EXPECT_EQ(form().Command1(8).text(), "EQ String > Clipboard");
}

TEST_F(AppTest, EqStringButtonShowsOneWindow) {
  EXPECT_TRUE(App().form3.isNull());
  form().Command1(6).click();
  QPointer<Form3> first = App().form3;
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->Text1->toPlainText(), "") << "nothing built yet";
  form().Command1(6).click();
  EXPECT_EQ(App().form3.data(), first.data());
  int eqWindows = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (qobject_cast<Form3*>(w) && w->isVisible()) ++eqWindows;
  }
  EXPECT_EQ(eqWindows, 1);
  form().Slider1(0).setValue(-2);
  EXPECT_EQ(first->Text1->toPlainText().toStdString(), App().state.EqString);
}

TEST_F(AppTest, ExitWithTheRenderWindowOpenClosesEveryWindow) {
  OpenGeneratedSource("a.wav", 1);
  form().Command1(6).click();
  AnswerDialogs({(work_ / "out.wav").string()});
  form().Command1(3).click();
  ASSERT_TRUE(App().form2);
  ASSERT_TRUE(App().form3);
  form().Command1(10).click();
  EXPECT_TRUE(test::WaitFor(
      [] { return App().form1.isNull() && App().form2.isNull() && App().form3.isNull(); }));
  EXPECT_FALSE(std::filesystem::exists(work_ / "out.wav"));
  EXPECT_TRUE(test::StagedFilesIn(work_.path()).empty()) << "no placeholder stays behind";
}

TEST_F(AppTest, ClosingTheWindowDuringAPreviewLeavesNoChildProcess) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  OpenGeneratedSource("a.wav", 3);
  bool playerSeen = false;
  QTimer watcher;
  watcher.setInterval(20);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (playerSeen) return;
    for (const auto& child : test::ChildProcesses()) {
      if (child.command == "ffplay") {
        playerSeen = true;
        App().form1->close();  // the close box, while the preview runs
      }
    }
  });
  watcher.start();
  form().Command1(2).click();
  EXPECT_TRUE(test::WaitFor([&] { return playerSeen; }));
  watcher.stop();
  EXPECT_TRUE(test::WaitFor([] { return test::ChildProcesses().empty(); }, 5000));
  EXPECT_TRUE(test::WaitFor([] { return App().form1.isNull(); }));
}

TEST_F(AppTest, ExitDuringARenderStopsTheToolAndLeavesTheChosenNameAlone) {
  // ffmpeg renders a few minutes of sound in well under a second, often before the window has
  // shown any progress; at playback speed the render is surely seen running.
  test::WriteToolFrontEnd(program_.path(), "ffmpeg", test::kAtPlaybackSpeed);
  OpenGeneratedSource("long.wav", 240);
  test::WriteFileBytes(work_ / "out.wav", "the file the user chose to replace");
  AnswerDialogs({(work_ / "out.wav").string()});
  form().Command1(3).click();
  QPointer<Form2> form2 = App().form2;
  bool exited = false;
  QTimer watcher;
  watcher.setInterval(5);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    // While ffmpeg runs.
    if (!exited && form2 && form2->JobRunning() && test::ChildRunning("ffmpeg")) {
      exited = true;
      App().form1->Command1(10).click();
    }
  });
  watcher.start();
  EXPECT_TRUE(test::WaitFor([] { return App().form1.isNull() && App().form2.isNull(); }, 60000));
  watcher.stop();
  EXPECT_TRUE(exited);
  EXPECT_EQ(test::ReadFileBytes(work_ / "out.wav"), "the file the user chose to replace");
  EXPECT_TRUE(test::StagedFilesIn(work_.path()).empty()) << "the cut render is removed";
  EXPECT_TRUE(test::WaitFor([] { return test::ChildProcesses().empty(); }, 5000));
}

}  // namespace
}  // namespace veq
