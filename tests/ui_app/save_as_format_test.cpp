// "Save As" writes what the command line writes: the source's format, and the peak told.
#include <QTest>

#include "app_fixture.h"
#include "support/audio_tools.h"
#include "support/result_texts.h"
#include "ui/app_state.h"
#include "ui/form2.h"

namespace veq {
namespace {

using test::AppTest;

// Makes a float source, raises one band, saves through the window, then compares the peak told in
// the caption with the one measured in the written file.
TEST_F(AppTest, SaveAsKeepsAFloatSourceFloatAndTellsItsPeakAboveFullScale) {
  // 32-bit float at -1.2 dBFS with a title; 1 kHz raised by 6 dB goes over full scale.
  const auto source = work_ / "hot float.wav";
  // An amplitude of 0.871 is 20*log10(0.871) = -1.2 dB, so 6 dB more gives about +4.8 dB.
  const test::ToolResult made =
      test::RunTool({"ffmpeg", "-hide_banner", "-nostdin", "-y", "-f", "lavfi", "-i",
                     "aevalsrc=0.871*sin(2*PI*1000*t):s=48000", "-t", "2", "-metadata",
                     "title=Tone", "-c:a", "pcm_f32le", source.string()});
  ASSERT_EQ(made.exit_code, 0) << made.output;
  AnswerDialogs({source.string()});
  QTest::mouseClick(&form().Command1(0), Qt::LeftButton);  // "Open Source"
  ASSERT_TRUE(WaitForProbe());
  // Each key press moves the slider one step, so six presses give the 6 that the state holds as
  // text.
  for (int step = 0; step < 6; ++step) QTest::keyClick(&form().Slider1(18), Qt::Key_Up);
  ASSERT_EQ(App().state.BandGain[18], "6");

  const auto output = work_ / "hot float out.wav";
  AnswerDialogs({output.string()});
  QTest::mouseClick(&form().Command1(3), Qt::LeftButton);  // "Save As"
  ASSERT_TRUE(App().form2);
  // Both the job and the window's timer must have stopped before the caption is read as final. The
  // window is fetched anew on each try because it may be null.
  ASSERT_TRUE(test::WaitFor([] {
    Form2* form2 = App().form2;
    return form2 && !form2->JobRunning() && !form2->Timer1().isActive();
  }));

  const std::string caption = App().form2->Label1(2).text().toStdString();
  const std::optional<test::ReportedPeak> reported = test::CompletedPeak(caption);
  ASSERT_TRUE(reported) << caption;
  EXPECT_TRUE(reported->clipped) << caption;
  const std::optional<double> written = test::PeakLevelDb(output);
  ASSERT_TRUE(written);
  // The bound of 4 leaves room below the expected 4.8; an output limited to full scale would stay
  // near 0.
  EXPECT_GT(*written, 4) << "the float output holds the samples above full scale";
  EXPECT_NEAR(reported->db, *written, 0.1);

  const test::ToolResult probed = test::RunTool(
      {"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,sample_rate:format_tags=title",
       "-of", "default=noprint_wrappers=1", output.string()});
  // The exact text checks sample format, rate and title together, so a conversion or a lost tag
  // fails.
  EXPECT_EQ(probed.output, "codec_name=pcm_f32le\nsample_rate=48000\nTAG:title=Tone\n");
}

}  // namespace
}  // namespace veq
