// The source's sample rate as the real ffprobe reports it, and the warning judged at it.
#include <QApplication>
#include <fstream>

#include "support/audio_tools.h"
#include "ui/app_state.h"
#include "ui_app/app_fixture.h"

namespace veq::test {
namespace {

class SampleRateTest : public AppTest {
 protected:
  void Open(const std::filesystem::path& file) {
    AnswerDialogs({file.string()});
    form().Command1(0).click();
  }
  std::filesystem::path Generate(const std::string& name, int rate) {
    const auto file = work_ / name;
    GenerateAudio(file, 2, "sine=frequency=440", rate);
    return file;
  }
  std::string Readout() {
    QApplication::processEvents();
    return form().Label7(7).Caption().toStdString();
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
  EXPECT_EQ(Readout(), "Warning: 20K invalid at 44100Hz") << "before any source: 44100 Hz";

  Open(Generate("dat.wav", 48000));
  EXPECT_EQ(Readout(), "Selected Frequency Value:  0db") << "the same chain runs at 48 kHz";

  Open(Generate("low.wav", 32000));
  EXPECT_EQ(Readout().rfind("Warning: ", 0), 0u);
  EXPECT_NE(Readout().find("invalid at 32000Hz"), std::string::npos) << Readout();
  for (int i : {2, 3, 6, 7, 8}) EXPECT_TRUE(form().Command1(i).isEnabled()) << i;
}

}  // namespace
}  // namespace veq::test
