#include "jobs/render_job.h"

#include <gtest/gtest.h>

#include "support/audio_tools.h"
#include "support/temp_dir.h"

namespace veq {
namespace {

TEST(RenderJobTest, SuccessNeedsExitZeroAndRealOutput) {
  test::TempDir dir;
  const std::string out = (dir / "out.wav").string();
  test::WriteFileBytes(out, std::string(kPlaceholderLine));
  EXPECT_FALSE(RenderSucceeded(0, out)) << "still the placeholder";
  test::WriteFileBytes(out, "");
  EXPECT_FALSE(RenderSucceeded(0, out)) << "emptied by a tool that then wrote nothing";
  test::GenerateAudio(out, 0.2);
  EXPECT_TRUE(RenderSucceeded(0, out));
  EXPECT_FALSE(RenderSucceeded(1, out));
  EXPECT_FALSE(RenderSucceeded(std::nullopt, out));
  EXPECT_FALSE(RenderSucceeded(0, ""));
  EXPECT_FALSE(RenderSucceeded(0, (dir / "gone.wav").string()));
}

TEST(RenderJobTest, LastOutputLine) {
  EXPECT_EQ(LastOutputLine("a\nb: No such file or directory\n\n"), "b: No such file or directory");
  EXPECT_EQ(LastOutputLine("size=1kB time=00:00:01\rError while filtering\r\n"),
            "Error while filtering");
  EXPECT_EQ(LastOutputLine(""), "");
  EXPECT_EQ(LastOutputLine("\n\n"), "");
}

TEST(RenderJobTest, FailureReasonInAFewWords) {
  struct Case {
    std::optional<int> status;
    const char* outputs;
    const char* reason;
  };
  const Case cases[] = {
      {1, "Output #0\n/tmp/out.wav: Permission denied\n", "Permission denied"},
      {1,
       "[NULL @ 0x1] Unable to find a suitable output format for '/tmp/name'\n"
       "/tmp/name: Invalid argument\n",
       "Invalid argument"},
      {1, "Error closing file out.wav: No space left on device\nConversion failed!\n",
       "No space left on device"},
      {1, "Output file #0 does not contain any stream\n",
       "Output file #0 does not contain any stream"},
      {1, "size=  10kB time=00:00:45.00 bitrate=  1.8kbits/s\r", "ffmpeg ended with status 1"},
      {137, "size=  10kB time=00:00:45.00 bitrate=  1.8kbits/s\r",
       "ffmpeg was stopped by signal 9"},
      {255, "Exiting normally, received signal 15.\n", "Exiting normally, received signal 15."},
      {1, "", "ffmpeg ended with status 1"},
      {std::nullopt, "", "ffmpeg ended early"},
      {1, "a line ending in a colon: \n", "a line ending in a colon:"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RenderFailureReason(c.status, c.outputs), c.reason) << c.outputs;
  }
}

TEST(RenderJobTest, ToolWordsNameTheFilesByTheirNames) {
  EXPECT_EQ(WithOutputName("/proc/self/fd/5: Permission denied; /proc/self/fd/5", "/proc/self/fd/5",
                           "/d/song.wav"),
            "/d/song.wav: Permission denied; /d/song.wav");
  EXPECT_EQ(WithOutputName("Conversion failed!", "/proc/self/fd/5", "/d/song.wav"),
            "Conversion failed!");
  // Another descriptor whose number begins with the same digits is another file.
  EXPECT_EQ(WithOutputName("Input #0, wav, from '/proc/self/fd/56': /proc/self/fd/5.",
                           "/proc/self/fd/5", "/d/song.wav"),
            "Input #0, wav, from '/proc/self/fd/56': /d/song.wav.");
}

TEST(ProgressTest, TrailsTheToolByOneReport) {
  // Duration 225: the bar's upper limit is 225.
  auto first = ReadProgress("size=  10kB time=00:00:45.00 bitrate=", 0, 225);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->seconds, 45);
  EXPECT_EQ(first->label, "Progress: 00.00% Completed");

  auto second = ReadProgress("size=  20kB time=00:01:23.45 bitrate=", 45, 225);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->seconds, 83);
  EXPECT_EQ(second->label, "Progress: 20.00% Completed");
  EXPECT_EQ(second->percent, "20.00");

  auto noTime = ReadProgress("    creation_time   : 2021-01-01", 83, 225);
  ASSERT_TRUE(noTime) << "the word alone still rewrites the label";
  EXPECT_FALSE(noTime->seconds);
  EXPECT_EQ(noTime->label, "Progress: 36.89% Completed");

  EXPECT_FALSE(ReadProgress("frame=  1 fps=0.0 q=-0.0 size=", 83, 225));
}

}  // namespace
}  // namespace veq
