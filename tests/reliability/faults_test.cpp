// Missing, failing and killed tools, sources that are not audio or vanish, and outputs
// that cannot be written: each ends with its failure shown, the source untouched and no
// output file that could pass for a finished render.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QTimer>
#include <optional>

#include "app_fixture.h"
#include "reliability_support.h"
#include "support/audio_tools.h"
#include "support/odd_sources.h"
#include "support/process_census.h"
#include "support/restricted_folders.h"
#include "support/staged_files.h"
#include "support/tool_front_end.h"
#include "ui/app_state.h"
#include "ui/form2.h"

namespace veq {
namespace {

enum class Source { kAudio, kNotAudio, kHeaderOnly };
enum class OutputFolder { kWritable, kWithoutWriteAccess, kFullDisk };

struct Fault {
  const char* label;
  Source source = Source::kAudio;
  double seconds = 1;
  OutputFolder output = OutputFolder::kWritable;
  bool toolsMissing = false;
  bool deleteSourceAfterOpening = false;
  bool killToolMidRender = false;
  const char* duration = "1";    // SourceDuration after the probe
  const char* reason = nullptr;  // part of the failure's tooltip, when one is known
  const char* shown = nullptr;   // the reason in the window's text after "Render Failed: "
  // The reason in the window's text after "Not saved: ", for an output refused before any
  // render (a folder's is followed by the system's words).
  const char* refused = nullptr;
};

const Fault kFaults[] = {
    {.label = "EveryToolMissing",
     .toolsMissing = true,
     .duration = "",
     .reason = "ffmpeg could not be started.",
     .shown = "ffmpeg could not be started."},
    {.label = "ToolKilledMidRender",
     .seconds = 60,
     .killToolMidRender = true,
     .duration = "60",
     .shown = "ffmpeg was stopped by signal 9"},
    {.label = "SourceNotAudio",
     .source = Source::kNotAudio,
     .duration = "",
     .reason = "no audio stream",
     .refused = "no audio stream"},
    // A WAV header that promises sound, and no frame of it: ffmpeg finds nothing to render.
    {.label = "SourceWithoutSoundFrames",
     .source = Source::kHeaderOnly,
     .duration = "",
     .reason = "no audio",
     .refused = "no audio"},
    // Refused before anything runs, in words that say what happened (no "no audio stream").
    {.label = "SourceDeletedAfterOpening",
     .deleteSourceAfterOpening = true,
     .reason = "the source is no longer there",
     .refused = "the source is no longer there"},
    {.label = "OutputFolderWithoutWriteAccess",
     .output = OutputFolder::kWithoutWriteAccess,
     .reason = "cannot write there: ",
     .refused = "cannot write there: "},
    // 10 s of 16-bit 44.1 kHz audio is 882 kB, on a disk of 200 kB.
    {.label = "FullDisk",
     .seconds = 10,
     .output = OutputFolder::kFullDisk,
     .duration = "10",
     .reason = "Conversion failed!",
     .shown = "No space left on device"},
};

void PrintTo(const Fault& fault, std::ostream* out) {
  *out << fault.label;
}

class FaultTest : public test::AppTest, public ::testing::WithParamInterface<Fault> {
 protected:
  test::TempDir noTools_;
};

TEST_P(FaultTest, ShowsTheFailureKeepsTheSourceAndLeavesNoOutput) {
  const Fault& fault = GetParam();
  const auto outFolder = work_ / "out";
  std::optional<test::UnwritableFolder> locked;
  std::optional<test::TinyDisk> tiny;
  switch (fault.output) {
    case OutputFolder::kWritable:
      std::filesystem::create_directory(outFolder);
      break;
    case OutputFolder::kWithoutWriteAccess:
      locked.emplace(outFolder);
      break;
    case OutputFolder::kFullDisk:
      tiny.emplace(outFolder, 200 * 1000);
      if (!tiny->available()) GTEST_SKIP() << "a tiny disk needs root to mount a tmpfs";
      break;
  }

  const auto source = work_ / "in.wav";
  switch (fault.source) {
    case Source::kAudio:
      test::GenerateAudio(source, fault.seconds);
      break;
    case Source::kNotAudio:
      test::WriteFileBytes(source, "[Preset#1]\nFrequency=hand-edited, not audio\n");
      break;
    case Source::kHeaderOnly:
      test::MakeHeaderOnlyWav(source);
      break;
  }
  const std::string sourceBytes = test::ReadFileBytes(source);
  // The program folder is empty already; PATH then offers no tool either.
  std::optional<test::PathOverride> path;
  if (fault.toolsMissing) path.emplace(noTools_.path().string());
  // At playback speed the render lasts long enough to be seen running on any machine.
  if (fault.killToolMidRender)
    test::WriteToolFrontEnd(program_.path(), "ffmpeg", test::kAtPlaybackSpeed);

  AnswerDialogs({source.string()});
  form().Command1(0).click();
  ASSERT_TRUE(WaitForProbe());
  EXPECT_EQ(App().SourceShortPath, source.string());
  EXPECT_EQ(App().SourceDuration, fault.duration);
  for (int i : {2, 3, 6, 7, 8}) EXPECT_TRUE(form().Command1(i).isEnabled()) << i;
  if (fault.toolsMissing) {
    form().Command1(2).click();  // the preview cannot start and ends at once
    EXPECT_FALSE(form().PreviewPlaying());
    EXPECT_TRUE(test::ChildProcesses().empty());
    EXPECT_TRUE(form().Label7(7).text().startsWith("Preview failed"));
    EXPECT_EQ(form().Label7(7).toolTip().toStdString(), "ffplay could not be started.");
  }
  if (fault.deleteSourceAfterOpening) std::filesystem::remove(source);

  std::vector<std::string> killedItems;
  QTimer watcher;
  watcher.setInterval(5);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    Form2* form2 = App().form2;
    if (!killedItems.empty() || !form2 || !form2->JobRunning()) return;
    for (const auto& child : test::ChildProcesses()) {
      if (child.command != "ffmpeg" || child.state == 'Z') continue;
      killedItems = test::CommandLineOf(child.pid);
      for (std::string& item : killedItems) item = test::ResolvedItem(child.pid, item);
      kill(child.pid, SIGKILL);
    }
  });
  if (fault.killToolMidRender) watcher.start();

  const auto output = outFolder / "out.wav";
  AnswerDialogs({output.string()});
  form().Command1(3).click();
  ASSERT_TRUE(App().form2);
  ASSERT_TRUE(test::WaitFor(test::RenderEnded, 60000));
  watcher.stop();
  path.reset();

  Form2& form2 = *App().form2;
  const std::string caption = form2.Label1(2).text().toStdString();
  if (fault.refused) {
    std::string expected = std::string("Not saved: ") + fault.refused;
    // The system's reason: a read-only mount for root, no write permission for a user.
    if (fault.output == OutputFolder::kWithoutWriteAccess) {
      expected += geteuid() == 0 ? "Read-only file system" : "Permission denied";
    }
    EXPECT_EQ(caption, expected);
  } else {
    EXPECT_EQ(caption, std::string("Render Failed: ") + fault.shown);
  }
  EXPECT_EQ(form2.PBar().Value(), 0);
  const std::string reason = form2.Label1(2).toolTip().toStdString();
  if (fault.reason) {
    EXPECT_NE(reason.find(fault.reason), std::string::npos) << reason;
  }
  if (fault.killToolMidRender) {
    ASSERT_FALSE(killedItems.empty()) << "the render was seen running";
    EXPECT_TRUE(test::IsUnnamedFileIn(killedItems.back(), outFolder)) << killedItems.back();
  }
  EXPECT_FALSE(std::filesystem::exists(output));
  EXPECT_TRUE(test::FolderEntries(outFolder).empty());
  if (fault.deleteSourceAfterOpening) {
    EXPECT_EQ(test::FolderEntries(work_.path()), (std::set<std::string>{"out"}));
  } else {
    EXPECT_EQ(test::ReadFileBytes(source), sourceBytes);
    EXPECT_EQ(test::FolderEntries(work_.path()), (std::set<std::string>{"in.wav", "out"}));
  }
  EXPECT_TRUE(test::WaitFor([] { return test::ChildProcesses().empty(); }, 5000))
      << "no child and no zombie is left";

  // The window closes as after any job, and the program goes on.
  form2.Command1().click();
  EXPECT_TRUE(test::WaitFor([] { return App().form2.isNull(); }));
  EXPECT_TRUE(form().isVisible());
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTest, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<Fault>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
}  // namespace veq
