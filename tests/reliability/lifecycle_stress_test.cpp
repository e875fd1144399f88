// Many rounds of the whole use in one process: save as, open a source, start and end a
// preview, and close the render window at changing moments, also while its job runs.
// Nothing may pile up from round to round: no child, no zombie, no descriptor, no thread.
#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QThreadPool>
#include <QTimer>
#include <cstdlib>

#include "app_fixture.h"
#include "reliability_support.h"
#include "support/audio_tools.h"
#include "support/process_census.h"
#include "support/result_texts.h"
#include "ui/app_state.h"
#include "ui/form2.h"

namespace veq {
namespace {

constexpr int kRounds = 200;
constexpr int kBaselineRound = 20;  // the caches of Qt and the C library have filled by then
// Descriptors Qt may still open once, late (fonts, the offscreen platform's helpers).
constexpr int kFdSlack = 2;

// When a round closes the render window. The window loads first in each round, so the
// source's probe and the preview run during its first second, while its timer counts.
enum class CloseMoment {
  kAtOnce,          // right after it loaded
  kAfterTheProbe,   // within its first second, after the source's probe
  kAsTheJobStarts,  // at the render's first output, while ffmpeg runs
  kAfterTheJob,     // once the render has finished
};

// A round that waits for the job costs the window's whole first second; one in three does,
// besides one in ten that lets the render finish.
CloseMoment MomentOf(int round) {
  if (round % 10 == 9) return CloseMoment::kAfterTheJob;
  switch (round % 3) {
    case 0:
      return CloseMoment::kAtOnce;
    case 1:
      return CloseMoment::kAfterTheProbe;
    default:
      return CloseMoment::kAsTheJobStarts;
  }
}

// Qt's global thread pool (used by its image code) keeps idle threads, each with an event
// descriptor, for half a minute; they are Qt's, not the program's, and are let go first.
test::ProcessFigures MeasureWithoutIdlePoolThreads() {
  QThreadPool::globalInstance()->waitForDone();
  return test::MeasureProcess();
}

using LifecycleStressTest = test::AppTest;

TEST_F(LifecycleStressTest, TwoHundredRoundsLeaveNoChildZombieDescriptorOrThread) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  // Two sources, so that every probe has to deliver its own file's duration.
  const std::filesystem::path sources[] = {work_ / "half.wav", work_ / "one and a half.wav"};
  const char* durations[] = {"0", "1"};
  test::GenerateAudio(sources[0], 0.5);
  test::GenerateAudio(sources[1], 1.5);
  const std::string bytes[] = {test::ReadFileBytes(sources[0]), test::ReadFileBytes(sources[1])};
  const auto output = work_ / "out.wav";

  // The watcher runs from the event loop while the jobs run: it ends each preview as soon as the
  // player runs, and closes the render window at its job's first output when the round asks so,
  // also when that output is read while the probe or the preview runs.
  bool closeAtJobStart = false;
  bool playerEnded = false;
  int closedWhileRendering = 0;
  QTimer watcher;
  watcher.setInterval(0);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    Form2* form2 = App().form2;
    const bool closeNow = closeAtJobStart && form2 && form2->JobRunning();
    for (const auto& child : test::ChildProcesses()) {
      if (child.state == 'Z') continue;
      if (child.command == "ffplay") {
        test::EndProcessGroup(child.pid);
        playerEnded = true;
      }
      if (closeNow && child.command == "ffmpeg") ++closedWhileRendering;
    }
    if (closeNow) {
      closeAtJobStart = false;
      form2->Command1().click();
    }
  });
  watcher.start();
  // "Save As" is enabled once a source has been opened.
  AnswerDialogs({sources[1].string()});
  form().Command1(0).click();
  ASSERT_TRUE(WaitForProbe());

  QElapsedTimer clock;
  clock.start();
  test::ProcessFigures baseline;
  qint64 baselineMs = 0;
  int rendersCompleted = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const CloseMoment moment = MomentOf(round);
    const int which = round % 2;

    AnswerDialogs({output.string()});
    form().Command1(3).click();
    ASSERT_TRUE(App().form2);
    closeAtJobStart = moment == CloseMoment::kAsTheJobStarts;
    if (moment == CloseMoment::kAtOnce) App().form2->Command1().click();

    AnswerDialogs({sources[which].string()});
    form().Command1(0).click();
    ASSERT_TRUE(WaitForProbe());
    ASSERT_EQ(App().SourceDuration, durations[which]);
    if (moment == CloseMoment::kAfterTheProbe) {
      // The render goes on beside the probe: on a loaded machine that has taken the window's
      // first second, the close cuts the render that has begun.
      ASSERT_TRUE(App().form2);
      App().form2->Command1().click();
    }

    playerEnded = false;
    form().Command1(2).click();
    ASSERT_TRUE(WaitForPreviewEnd());
    ASSERT_TRUE(playerEnded);

    if (moment == CloseMoment::kAfterTheJob) {
      ASSERT_TRUE(test::WaitFor(test::RenderEnded));
      EXPECT_TRUE(test::CompletedPeak(App().form2->Label1(2).text().toStdString()))
          << App().form2->Label1(2).text().toStdString();
      ASSERT_TRUE(test::ProbeDurationSeconds(output)) << "the finished render is audio";
      ++rendersCompleted;
      App().form2->Command1().click();
    }
    ASSERT_TRUE(test::WaitFor([] { return App().form2.isNull(); }));
    ASSERT_FALSE(closeAtJobStart) << "the job started and the window was closed";
    ASSERT_TRUE(test::WaitFor([] { return test::ChildProcesses().empty(); }, 5000))
        << "no child and no zombie outlives its round";
    // A closed window leaves nothing behind: neither a placeholder nor a cut render.
    if (moment != CloseMoment::kAfterTheJob) {
      ASSERT_FALSE(std::filesystem::exists(output));
    }
    std::filesystem::remove(output);

    if (round + 1 == kBaselineRound) {
      baseline = MeasureWithoutIdlePoolThreads();
      baselineMs = clock.elapsed();
    }
  }
  watcher.stop();
  // The stop threads of cut renders end within their grace time.
  test::ProcessFigures last;
  test::WaitFor(
      [&] {
        last = MeasureWithoutIdlePoolThreads();
        return last.threads <= baseline.threads;
      },
      5000);

  EXPECT_EQ(last.children, 0);
  EXPECT_EQ(last.zombies, 0);
  EXPECT_LE(last.openFds, baseline.openFds + kFdSlack);
  EXPECT_LE(last.threads, baseline.threads) << test::ThreadNames();
  EXPECT_GT(closedWhileRendering, 0) << "closes cut a running ffmpeg";
  EXPECT_EQ(test::ReadFileBytes(sources[0]), bytes[0]);
  EXPECT_EQ(test::ReadFileBytes(sources[1]), bytes[1]);
  EXPECT_EQ(test::FolderEntries(work_.path()),
            (std::set<std::string>{"half.wav", "one and a half.wav"}));

  RecordProperty("rounds", kRounds);
  RecordProperty("fds_after_20", baseline.openFds);
  RecordProperty("fds_after_200", last.openFds);
  RecordProperty("threads_after_20", baseline.threads);
  RecordProperty("threads_after_200", last.threads);
  RecordProperty("rss_kb_after_20", static_cast<int>(baseline.residentKb));
  RecordProperty("rss_kb_after_200", static_cast<int>(last.residentKb));
  RecordProperty("closed_while_ffmpeg_ran", closedWhileRendering);
  RecordProperty("renders_completed", rendersCompleted);
  RecordProperty("seconds", static_cast<int>(clock.elapsed() / 1000));
  RecordProperty("ms_per_round",
                 static_cast<int>((clock.elapsed() - baselineMs) / (kRounds - kBaselineRound)));
}

}  // namespace
}  // namespace veq
