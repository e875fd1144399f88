#include <QColor>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "app_fixture.h"
#include "platform/colors.h"
#include "support/audio_tools.h"
#include "support/process_census.h"
#include "support/tool_front_end.h"
#include "ui/app_state.h"

namespace veq {
namespace {

using test::AppTest;

QColor TextBoxColor(const Form1& form) {
  return form.Text1().palette().color(QPalette::Base);
}

TEST_F(AppTest, OpenSourceProbesTheDurationAndEnablesTheButtons) {
  const auto file = OpenGeneratedSource("five seconds.wav", 5);
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(kinds_[0], DialogKind::kOpen);
  EXPECT_EQ(requests_[0].title, "Open Source File");
  EXPECT_EQ(requests_[0].filter,
            "WMA Files (*.wma)|*.wma|MP3 Files (*.mp3)|*.mp3|WAV Files (*.wav)|*.wav|All Files "
            "(*.*)|*.*");
  EXPECT_EQ(requests_[0].filterIndex, 4);
  EXPECT_EQ(requests_[0].initialFolder, program_.path().string() + "/");

  EXPECT_EQ(App().SourceShortPath, file.string());
  EXPECT_EQ(form().Text1().text().toStdString(), file.string());
  EXPECT_EQ(TextBoxColor(form()), QColor(192, 192, 192));
  for (int i : {0, 2, 3, 6, 7, 8, 10}) EXPECT_TRUE(form().Command1(i).isEnabled()) << i;
  EXPECT_EQ(App().SourceDuration, "5") << "from the real ffprobe";
  EXPECT_TRUE(App().SourceProbe.ended);
  ASSERT_EQ(App().SourceProbe.audioStreams.size(), 1u) << "the probe's stream line";
  const AudioStreamFacts& stream = App().SourceProbe.audioStreams.front();
  EXPECT_EQ(stream.codec, "pcm_s16le");
  EXPECT_EQ(stream.sampleRate, 44100);
  EXPECT_EQ(stream.sampleFormat, "s16");
  EXPECT_EQ(stream.bitRateKbps, 705);
}

TEST_F(AppTest, CancelledOpenChangesOnlyTheTextBoxColour) {
  const auto file = OpenGeneratedSource("a.wav", 2);
  ASSERT_EQ(App().SourceDuration, "2");
  AnswerDialogs({std::nullopt});
  form().Command1(0).click();
  EXPECT_FALSE(form().Probing()) << "a cancelled dialog starts no probe";
  EXPECT_EQ(App().SourceShortPath, file.string());
  EXPECT_EQ(App().SourceDuration, "2");
  EXPECT_EQ(form().Text1().text().toStdString(), file.string());
  EXPECT_TRUE(form().Command1(2).isEnabled());
  EXPECT_EQ(TextBoxColor(form()), FromPacked(kPackedButtonFace));
}

TEST_F(AppTest, ANameThatIsNotAFileLeavesThePathEmptyAndTheDurationAsItWas) {
  OpenGeneratedSource("a.wav", 3);
  AnswerDialogs({(work_ / "missing.wav").string()});
  form().Command1(0).click();
  ASSERT_TRUE(WaitForProbe());
  EXPECT_EQ(App().SourceShortPath, "");
  EXPECT_EQ(form().Text1().text(), "");
  EXPECT_EQ(App().SourceDuration, "3");
}

TEST_F(AppTest, ASourceThatIsNotAudioGivesNoDuration) {
  const auto file = work_ / "notes.wav";
  std::ofstream(file) << "this is not audio\n";
  AnswerDialogs({file.string()});
  form().Command1(0).click();
  ASSERT_TRUE(WaitForProbe());
  EXPECT_EQ(App().SourceShortPath, file.string());
  EXPECT_EQ(App().SourceDuration, "");
  EXPECT_TRUE(App().SourceProbe.ended);
  EXPECT_TRUE(App().SourceProbe.audioStreams.empty());
}

// A headerless file, whose format only its name tells: the probe reads it as ffprobe reads it
// by that name.
TEST_F(AppTest, AHeaderlessSourceIsProbedAsItsNameTells) {
  const auto file = work_ / "voice.ul";
  ASSERT_EQ(test::RunTool({"ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i",
                           "sine=frequency=440:duration=3", "-f", "mulaw", file.string()})
                .exit_code,
            0);
  AnswerDialogs({file.string()});
  form().Command1(0).click();
  ASSERT_TRUE(WaitForProbe());
  EXPECT_EQ(App().SourceDuration, "3");
  ASSERT_EQ(App().SourceProbe.audioStreams.size(), 1u);
  EXPECT_EQ(App().SourceProbe.audioStreams.front().codec, "pcm_mulaw");
  EXPECT_EQ(App().SourceProbe.audioStreams.front().sampleRate, 44100);
}

// Counts the paints a widget gets.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// The program's ffprobe waits until the flag file exists. Should the window wait for the probe,
// the probe goes on by itself after some 2000 naps, so that a test fails rather than hangs.
void HoldProbesUntil(const std::filesystem::path& programFolder,
                     const std::filesystem::path& flag) {
  test::WriteToolFrontEnd(programFolder, "ffprobe",
                          "for nap in $(seq 2000); do [ -e " + test::ShellQuoted(flag.string()) +
                              " ] && break; sleep 0.01; done\nexec \"$REAL\" \"$@\"");
}

// The probe runs beside the window: an ffprobe that is silent for as long as the test holds it
// (a source on a slow disk) keeps neither a key nor a paint from the window. A Preview pressed
// meanwhile plays once the probe has read the source, with what it read.
TEST_F(AppTest, TheWindowAnswersWhileTheProbeWaitsForItsSource) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  const std::filesystem::path flag = work_ / "go";
  HoldProbesUntil(program_.path(), flag);
  const auto file = work_ / "slow.wav";
  test::GenerateAudio(file, 3);
  AnswerDialogs({file.string()});
  QTest::mouseClick(&form().Command1(Form1::kOpenSource), Qt::LeftButton);
  ASSERT_TRUE(form().Probing());
  EXPECT_FALSE(std::filesystem::exists(flag));

  PaintCounter counter(form().Picture1(0));
  form().Slider1(18).setFocus();
  QTest::keyClick(&form().Slider1(18), Qt::Key_Up);
  EXPECT_EQ(App().state.BandGain[18], "1") << "the key moved the 1K band";
  EXPECT_TRUE(test::WaitFor([&] { return counter.paints > 0; }, 5000)) << "the band panel paints";
  QTest::mouseClick(&form().Command1(Form1::kPreviewAudio), Qt::LeftButton);
  EXPECT_FALSE(form().PreviewPlaying()) << "the preview waits for the probe";
  EXPECT_TRUE(form().Probing());
  EXPECT_FALSE(test::ChildRunning("ffplay"));

  std::ofstream{flag};
  ASSERT_TRUE(WaitForProbe());
  EXPECT_EQ(App().SourceDuration, "3");
  EXPECT_EQ(App().SourceSampleRate, 44100);
  ASSERT_TRUE(form().PreviewPlaying()) << "the preview pressed meanwhile plays now";
  std::vector<std::string> items;
  ASSERT_TRUE(test::WaitFor([&] {
    for (const auto& child : test::ChildProcesses()) {
      if (child.command == "ffplay" && child.state != 'Z') {
        items = test::CommandLineOf(child.pid);
        test::EndProcessGroup(child.pid);
        return true;
      }
    }
    return false;
  }));
  ASSERT_FALSE(items.empty());
  // The layout this WAV does not name, which only the probe tells.
  EXPECT_NE(items.back().find(",aformat=channel_layouts=mono,volume=1,"), std::string::npos)
      << items.back();
  EXPECT_TRUE(WaitForPreviewEnd());
  EXPECT_TRUE(test::WaitFor([] { return test::ChildProcesses().empty(); }, 5000));
}

TEST_F(AppTest, ExitWhileAPreviewWaitsForTheProbeEndsTheProbeAndStartsNoPlayer) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  HoldProbesUntil(program_.path(), work_ / "go");
  const auto file = work_ / "slow.wav";
  test::GenerateAudio(file, 3);
  AnswerDialogs({file.string()});
  QTest::mouseClick(&form().Command1(Form1::kOpenSource), Qt::LeftButton);
  QTest::mouseClick(&form().Command1(Form1::kPreviewAudio), Qt::LeftButton);
  ASSERT_TRUE(form().Probing());
  ASSERT_TRUE(test::ChildRunning("ffprobe"));
  QTest::mouseClick(&form().Command1(Form1::kExit), Qt::LeftButton);
  EXPECT_TRUE(test::WaitFor([] { return App().form1.isNull(); }, 10000)) << "the window closed";
  // Had the probe's end started the player, it would play the source's 3 s.
  EXPECT_TRUE(test::WaitFor([] { return test::ChildProcesses().empty(); }, 5000))
      << "the probe stopped and no player started";
}

TEST_F(AppTest, PreviewPlaysTheSourceThroughTheFreshChain) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  const auto file = OpenGeneratedSource("-odd name 'q'.wav", 3);
  form().Slider1(24).setValue(-12);
  form().Option3(0).click();  // low cut on: takes effect at the next rebuild, the preview's

  // The player plays while the window goes on; the test ends it.
  form().Command1(2).click();
  std::vector<std::string> seen;
  std::string liveFilter;
  ASSERT_TRUE(test::WaitFor([&] {
    for (const auto& child : test::ChildProcesses()) {
      if (child.command == "ffplay" && child.state != 'Z') {
        seen = test::CommandLineOf(child.pid);
        if (form().PreviewLink()) liveFilter = form().PreviewLink()->LeadingFilters();
        test::EndProcessGroup(child.pid);
        return true;
      }
    }
    return false;
  }));
  EXPECT_TRUE(WaitForPreviewEnd());

  ASSERT_GE(seen.size(), 5u);
  // The last items: the source, and the one filter item.
  const std::size_t n = seen.size();
  EXPECT_EQ(seen[n - 4], "-i");
  EXPECT_EQ(seen[n - 3], file.string());
  EXPECT_EQ(seen[n - 2], "-af");
  // The receiver of live changes goes in front of the volume filter, and the layout this
  // 16-bit WAV does not name.
  ASSERT_EQ(liveFilter.rfind("azmq=bind_address=ipc", 0), 0u) << liveFilter;
  EXPECT_EQ(seen[n - 1],
            liveFilter + ",aformat=channel_layouts=mono,volume=1," + App().state.EqString);
  EXPECT_EQ(App().state.EqString.rfind("equalizer=f=1:width_type=o:width=25:g=-5,", 0), 0u);
  EXPECT_NE(App().state.EqString.find("f=4000:width_type=o:width=1:g=12"), std::string::npos);
  EXPECT_TRUE(test::WaitFor([] { return test::ChildProcesses().empty(); }, 5000));
}

}  // namespace
}  // namespace veq
