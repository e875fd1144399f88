// The source's sample rate as the real ffprobe reports it, the warning judged at it, and the
// filters left out of Preview and Save As there.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <fstream>

#include "core/response_model.h"
#include "core/tool_item.h"
#include "core_response/sine_measure.h"
#include "platform/clipboard.h"
#include "support/audio_tools.h"
#include "support/process_census.h"
#include "support/qt_wait.h"
#include "support/result_texts.h"
#include "ui/app_state.h"
#include "ui/form2.h"
#include "ui/form3.h"
#include "ui_app/app_fixture.h"

namespace veq::test {
namespace {

class SampleRateTest : public AppTest {
 protected:
  void Open(const std::filesystem::path& file) {
    AnswerDialogs({file.string()});
    form().Command1(0).click();
    EXPECT_TRUE(WaitForProbe());
  }
  std::filesystem::path Generate(const std::string& name, int rate) {
    const auto file = work_ / name;
    GenerateAudio(file, 2, "sine=frequency=440", rate);
    return file;
  }
  std::string Readout() {
    QApplication::processEvents();
    return form().Label7(7).text().toStdString();
  }
};

TEST_F(SampleRateTest, TheProbeReadsTheRateBesideTheDuration) {
  EXPECT_EQ(App().SourceSampleRate, 0);
  Open(Generate("cd.wav", 44100));
  EXPECT_EQ(App().SourceSampleRate, 44100);
  EXPECT_EQ(App().SourceDuration, "2");
  Open(Generate("dat.wav", 48000));
  EXPECT_EQ(App().SourceSampleRate, 48000);
  EXPECT_EQ(App().SourceDuration, "2");

  // A source the probe cannot read leaves the rate unknown, the duration as it was.
  const auto notAudio = work_ / "notes.wav";
  std::ofstream(notAudio) << "this is not audio\n";
  Open(notAudio);
  EXPECT_EQ(App().SourceSampleRate, 0);
  EXPECT_EQ(App().SourceDuration, "2");
}

TEST_F(SampleRateTest, TheChainIsJudgedAtTheSourcesRateAndTheButtonsStayUsable) {
  form().Slider3().setValue(208);
  EXPECT_EQ(Readout(), "20K band left out at 44100Hz") << "before any source: 44100 Hz";

  Open(Generate("dat.wav", 48000));
  EXPECT_EQ(Readout(), "Selected Frequency Value:  0db") << "the same chain runs at 48 kHz";

  Open(Generate("low.wav", 32000));
  EXPECT_EQ(Readout(), "16K band left out at 32000Hz");
  for (int i : {2, 3, 6, 7, 8}) EXPECT_TRUE(form().Command1(i).isEnabled()) << i;

  Open(Generate("cd.wav", 44100));
  EXPECT_EQ(Readout(), "20K band left out at 44100Hz");
}

// A 16 kHz recording: its 8 kHz band lies exactly at half the rate and would turn the whole
// output into full-scale DC. The window says so; Preview and Save As leave that one filter
// out; the EQ string, its window and the clipboard keep it.
TEST_F(SampleRateTest, At16kHzThe8kBandIsLeftOutOfPreviewAndSaveAs) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  const auto source = work_ / "voice.wav";
  GenerateAudio(source, 2, "sine=frequency=1000", 16000);
  Open(source);
  // The user raises the 1K band 4 dB with the arrow key and the 8K band 6 dB.
  form().Slider1(18).setFocus();
  for (int i = 0; i < 4; ++i) QTest::keyClick(&form().Slider1(18), Qt::Key_Up);
  form().Slider1(27).setFocus();
  for (int i = 0; i < 6; ++i) QTest::keyClick(&form().Slider1(27), Qt::Key_Up);
  EXPECT_EQ(Readout(), "8K band left out at 16000Hz");
  EXPECT_NE(form().Label7(7).toolTip().toStdString().find("The 8K band's filter cannot run at "
                                                          "16000 Hz"),
            std::string::npos);
  const std::string eq = App().state.EqString;
  ASSERT_NE(eq.find("equalizer=f=8000:width_type=o:width=1:g=6"), std::string::npos) << eq;
  ASSERT_NE(eq.find("equalizer=f=1000:width_type=o:width=1:g=4"), std::string::npos) << eq;
  EXPECT_EQ(App().form3->Text1->toPlainText().toStdString(), eq);
  QTest::mouseClick(&form().Command1(8), Qt::LeftButton);
  EXPECT_EQ(ClipboardText().toStdString(), eq);

  // Preview: the player gets the chain without the 8K filter, after the live preview's
  // own filters.
  std::vector<std::string> seen;
  std::string live;
  QTimer watcher;
  watcher.setInterval(20);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    for (const auto& child : ChildProcesses()) {
      if (child.command == "ffplay" && child.state != 'Z' && seen.empty()) {
        seen = CommandLineOf(child.pid);
        // After the live filters, the layout of this mono WAV, which names none.
        if (form().PreviewLink()) {
          live = form().PreviewLink()->LeadingFilters() + ",aformat=channel_layouts=mono,";
        }
        EndProcessGroup(child.pid);
      }
    }
  });
  watcher.start();
  form().Command1(2).click();
  EXPECT_TRUE(WaitForPreviewEnd());
  watcher.stop();
  const std::string toolChain = ToolItemText(MakeToolItem(App().state.BuiltChain, 1, 16000));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), live + toolChain);
  const std::string chain = seen.back().substr(live.size());
  EXPECT_EQ(chain.find("f=8000:"), std::string::npos) << chain;
  EXPECT_EQ(std::count(chain.begin(), chain.end(), ','), 31) << "31 of the 32 bands";
  EXPECT_TRUE(WaitFor([] { return ChildProcesses().empty(); }, 5000));

  // Save As: a file that sounds like the source through the rest of the chain.
  const auto output = work_ / "voice eq.wav";
  AnswerDialogs({output.string()});
  form().Command1(3).click();
  ASSERT_TRUE(WaitFor(
      [] {
        return App().form2 &&
               CompletedPeak(App().form2->Label1(2).text().toStdString()).has_value();
      },
      60000));
  const auto rendered = MeasureLevels(output);
  const auto original = MeasureLevels(source);
  const auto throughTheChain = RmsLevelDb(source, toolChain);
  ASSERT_TRUE(rendered && original && throughTheChain);
  EXPECT_NEAR(rendered->dcOffset, 0, 0.001);
  EXPECT_NEAR(rendered->rmsDb, *throughTheChain, 0.05);
  // The 1 kHz tone gets the gain the curve shows there, the 1K band's boost among it.
  const double model =
      ResponseDb(ModelEqString(App().state.EqString, App().state.MasterGain), 1000, 16000);
  EXPECT_GT(model, 3);
  EXPECT_NEAR(rendered->rmsDb - original->rmsDb, model, 0.1);
}

}  // namespace
}  // namespace veq::test
