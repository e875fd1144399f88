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
      // ffmpeg's catch-all last line: the reason is the line before it.
      {1,
       "[NULL @ 0x1] Unable to find a suitable output format for '/tmp/name.xyz'\n"
       "/tmp/name.xyz: Invalid argument\n",
       "Unable to find a suitable output format for '/tmp/name.xyz'"},
      {1,
       "[ipod @ 0x55c] Could not find tag for codec pcm_s16le in stream #0, codec not currently "
       "supported in container\n"
       "Could not write header for output file #0 (incorrect codec parameters ?): Invalid "
       "argument\n",
       "Could not find tag for codec pcm_s16le in stream #0, codec not currently supported in "
       "container"},
      {1, "Stream mapping:\n/tmp/name.xyz: Invalid argument\n", "Invalid argument"},
      {1,
       "Stream map '0:a:0' matches no streams.\nTo ignore this, add a trailing '?' to the map.\n",
       "Stream map '0:a:0' matches no streams."},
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

// The end of a finished render's output: the measurement's report of the samples it counted.
std::string Counted(long long samples) {
  return "size=     306kB time=00:00:01.77 bitrate=1411.6kbits/s speed= 566x    \r\n"
         "[astats@output_peak @ 0x555d02115dc0] Overall\n"
         "[astats@output_peak @ 0x555d02115dc0] Peak level dB: -2.2\n"
         "[astats@output_peak @ 0x555d02115dc0] Number of samples: " +
         std::to_string(samples) + "\n";
}

ProbeFacts Probed(std::optional<double> seconds, int rate, bool estimated = false) {
  ProbeFacts probe;
  probe.durationSeconds = seconds;
  probe.durationEstimated = estimated;
  if (rate > 0) probe.audioStreams.push_back({"mp3", rate, "stereo", "fltp", 128, {}});
  probe.ended = true;
  return probe;
}

TEST(RenderJobTest, ARenderFarShorterThanTheSourceAnnouncesIsToldHowShort) {
  // 78383 samples at 44.1 kHz are 1.777 s, of the 3.03 s a cut MP3's header announces.
  const std::optional<RenderedLength> cut = ShortRender(Counted(78383), Probed(3.03, 44100));
  ASSERT_TRUE(cut);
  EXPECT_NEAR(cut->seconds, 1.7774, 1e-4);
  EXPECT_DOUBLE_EQ(cut->announced, 3.03);
  EXPECT_EQ(DescribeShortRender(*cut), "1.78 s of 3.03 s rendered: the source is cut short");

  // What a whole file's codec frames and padding explain is no shortfall: a WMA's last frame,
  // an MP3's encoder delay.
  EXPECT_FALSE(ShortRender(Counted(131072), Probed(3.02, 44100)));
  EXPECT_FALSE(ShortRender(Counted(132300), Probed(3.03, 44100)));
  EXPECT_FALSE(ShortRender(Counted(133120), Probed(3.00, 44100))) << "longer than announced";
  // Nothing to compare: no rate, no duration, one the probe only estimated, no count.
  EXPECT_FALSE(ShortRender(Counted(78383), Probed(3.03, 0)));
  EXPECT_FALSE(ShortRender(Counted(78383), Probed(std::nullopt, 44100)));
  EXPECT_FALSE(ShortRender(Counted(78383), Probed(3.03, 44100, true)));
  EXPECT_FALSE(ShortRender("size=     306kB time=00:00:01.77\r\n", Probed(3.03, 44100)));
}

TEST(RenderJobTest, AMeasurementOfNoSampleIsNoAudio) {
  EXPECT_TRUE(RenderedNoAudio(Counted(0)));
  EXPECT_FALSE(RenderedNoAudio(Counted(1)));
  EXPECT_FALSE(RenderedNoAudio("")) << "no measurement says nothing";
}

TEST(RenderJobTest, LengthsToTheHundredth) {
  struct Case {
    double seconds;
    const char* text;
  } const cases[] = {{1.7774, "1.78 s"},     {0, "0.00 s"},
                     {59.994, "59.99 s"},    {59.996, "1:00.00"},
                     {225.2, "3:45.20"},     {3599.999, "1:00:00.00"},
                     {3723.4, "1:02:03.40"}, {90061.5, "25:01:01.50"},
                     {-1, "0.00 s"}};
  for (const Case& c : cases) EXPECT_EQ(DescribeSeconds(c.seconds), c.text) << c.seconds;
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
