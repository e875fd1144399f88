// A render keeps going while a preview plays: the Saving window's progress grows while the real
// ffplay plays the source through SDL's disk driver, both started with real clicks, the render
// before the preview or during it.
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>

#include "app_fixture.h"
#include "support/heard_sound.h"
#include "support/process_census.h"
#include "support/staged_files.h"
#include "support/tool_front_end.h"
#include "ui/app_state.h"
#include "ui/form2.h"

namespace veq {
namespace {

namespace fs = std::filesystem;

// The percentage the Saving window shows ("Progress: 20.00% Completed"); -1 before the first.
double ShownPercent() {
  if (!App().form2) return -1;
  const QString caption = App().form2->Label1(2).text();
  const QString head("Progress: ");
  if (!caption.startsWith(head) || caption.startsWith("Progress: 00%")) return -1;
  bool ok = false;
  const double percent = caption.mid(head.size()).section('%', 0, 0).toDouble(&ok);
  return ok ? percent : -1;
}

using test::AppTest;

TEST_F(AppTest, TheRenderProgressesWhileAPreviewPlays) {
  // At playback speed the 20 s render outlasts the few seconds the preview plays.
  test::WriteToolFrontEnd(program_.path(), "ffmpeg", test::kAtPlaybackSpeed);
  test::HeardSound heard(work_ / "heard");
  OpenGeneratedSource("long.wav", 20);
  const fs::path out = work_ / "out.wav";
  AnswerDialogs({out.string()});
  QTest::mouseClick(&form().Command1(Form1::kSaveAs), Qt::LeftButton);
  ASSERT_TRUE(App().form2);
  ASSERT_TRUE(test::WaitFor([] { return ShownPercent() > 0; }, 20000))
      << "the render shows progress";

  // While the player plays: the progress seen at its first status and at its last.
  double percentAtStart = -1;
  double percentAtEnd = -1;
  double playedTo = 0;
  int percentRises = 0;
  double lastPercent = -1;
  bool ended = false;
  QTimer watcher;
  watcher.setInterval(10);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    const std::optional<double> position = form().PreviewPosition();
    if (ended || !position || !test::ChildRunning("ffplay")) return;
    const double percent = ShownPercent();
    if (percentAtStart < 0) percentAtStart = percent;
    if (percent > lastPercent && lastPercent >= 0) ++percentRises;
    lastPercent = percent;
    if (*position >= 3.0) {
      ended = true;
      playedTo = *position;
      percentAtEnd = percent;
      for (const auto& child : test::ChildProcesses()) {
        if (child.command == "ffplay" && child.state != 'Z') test::EndProcessGroup(child.pid);
      }
    }
  });
  watcher.start();
  QTest::mouseClick(&form().Command1(Form1::kPreviewAudio), Qt::LeftButton);
  // The preview may return at once while its player plays on; the watcher ends it.
  ASSERT_TRUE(test::WaitFor([&] { return ended; }, 30000)) << "the player played 3 s";
  watcher.stop();
  std::printf(
      "render while preview: %.2f%% at the player's start, %.2f%% at %.2f s played, "
      "%d rises\n",
      percentAtStart, percentAtEnd, playedTo, percentRises);

  ASSERT_TRUE(App().form2 && App().form2->JobRunning()) << "the render outlasts the preview";
  // 3 s of a 20 s source at playback speed are 15 %; the progress moved by most of it.
  EXPECT_GT(percentAtEnd - percentAtStart, 7.5);
  EXPECT_GE(percentRises, 2);
  EXPECT_GT(fs::file_size(heard.File()), 44100u * 2 * 2) << "the player played over a second";

  // The render then ends as one without the preview would.
  ASSERT_TRUE(test::WaitFor([] { return App().form2 && !App().form2->JobRunning(); }, 60000));
  EXPECT_TRUE(App().form2->Label1(2).text().startsWith("Progress: 100% Completed"))
      << App().form2->Label1(2).text().toStdString();
  EXPECT_TRUE(fs::exists(out));
  EXPECT_TRUE(test::StagedFilesIn(work_.path()).empty());
  EXPECT_TRUE(test::WaitFor([] { return test::ChildProcesses().empty(); }, 5000));
}

TEST_F(AppTest, ARenderStartedWhileAPreviewPlaysProgressesAsItPlays) {
  test::WriteToolFrontEnd(program_.path(), "ffmpeg", test::kAtPlaybackSpeed);
  test::HeardSound heard(work_ / "heard");
  OpenGeneratedSource("long.wav", 20);
  QTest::mouseClick(&form().Command1(Form1::kPreviewAudio), Qt::LeftButton);
  ASSERT_TRUE(WaitForPlayedTo(0.5)) << "the player plays";
  const fs::path out = work_ / "out.wav";
  AnswerDialogs({out.string()});
  QTest::mouseClick(&form().Command1(Form1::kSaveAs), Qt::LeftButton);
  ASSERT_TRUE(App().form2);
  ASSERT_TRUE(test::WaitFor([] { return ShownPercent() > 0; }, 20000))
      << "the render shows progress";
  // The progress keeps moving while the player plays on: two more reports at least, however
  // loaded the machine (the player has most of the source still to play).
  const double percentAtStart = ShownPercent();
  const double playedAtStart = form().PreviewPosition().value_or(0);
  double percentNow = percentAtStart;
  int rises = 0;
  ASSERT_TRUE(test::WaitFor(
      [&] {
        if (const double percent = ShownPercent(); percent > percentNow) {
          percentNow = percent;
          ++rises;
        }
        return rises == 2 || !form().PreviewPlaying();
      },
      30000));
  const double playedNow = form().PreviewPosition().value_or(0);
  std::printf("render during preview: %.2f%% at %.2f s played, %.2f%% at %.2f s\n", percentAtStart,
              playedAtStart, percentNow, playedNow);
  EXPECT_EQ(rises, 2);
  ASSERT_TRUE(form().PreviewPlaying()) << "the player played on meanwhile";
  EXPECT_GT(playedNow, playedAtStart);
  ASSERT_TRUE(App().form2->JobRunning());

  for (const auto& child : test::ChildProcesses()) {
    if (child.command == "ffplay" && child.state != 'Z') test::EndProcessGroup(child.pid);
  }
  EXPECT_TRUE(WaitForPreviewEnd());
  ASSERT_TRUE(test::WaitFor([] { return App().form2 && !App().form2->JobRunning(); }, 60000));
  EXPECT_TRUE(App().form2->Label1(2).text().startsWith("Progress: 100% Completed"))
      << App().form2->Label1(2).text().toStdString();
  EXPECT_TRUE(fs::exists(out));
  EXPECT_TRUE(test::StagedFilesIn(work_.path()).empty());
  EXPECT_TRUE(test::WaitFor([] { return test::ChildProcesses().empty(); }, 5000));
}

}  // namespace
}  // namespace veq
