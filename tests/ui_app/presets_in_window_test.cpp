/*
 * Clicks the preset options in a running window and compares what they load with what was saved,
 * with the fallback, and with the command line's own lookup. The preset file in the program folder
 * links the steps: the first test writes it with Save Preset, while the last writes its text
 * directly and restarts the window for each preset. Choosing no preset also starts a timed glide,
 * so that test waits for the timer before it reads the sliders.
 */
#include "app_fixture.h"
#include "presets/preset_lookup.h"
#include "support/temp_dir.h"
#include "ui/app_state.h"

namespace veq {
namespace {

using test::AppTest;

TEST_F(AppTest, SavedPresetComesBackThroughTheOptions) {
  OpenGeneratedSource("a.wav", 1);
  form().Option1(3).click();
  form().Option2(1).click();
  form().Option3(0).click();
  form().Slider3().setValue(12);
  form().Slider2().setValue(7);
  // Runs from -6 to 6 and starts again: band 12 is 6, band 13 is -6.
  for (int i = 0; i < 32; ++i) form().Slider1(i).setValue((i % 13) - 6);
  const std::string chain = App().state.EqString;
  const double gain = App().state.MasterGain;

  form().Command1(7).click();
  const std::string file = test::ReadFileBytes(program_ / "AppPresets.ini");
  EXPECT_NE(file.find("[Preset#3]"), std::string::npos);
  // The width 12 is padded to three digits, and the gain slider's 7 is stored as 140, twenty for
  // each step.
  EXPECT_NE(file.find("LowCut=0:Range=1:BandWidth=012:AudioGain=140"), std::string::npos);
  form().Command1(7).click();
  EXPECT_EQ(test::ReadFileBytes(program_ / "AppPresets.ini"), file) << "saving twice is the same";
  EXPECT_EQ(App().state.EqString, chain);

  // From here every control is moved away from its saved value, so the reload has to restore each
  // one itself.
  form().Option1(1).click();  // never saved: the fallback
  form().Option2(0).click();
  form().Option3(1).click();
  form().Slider3().setValue(200);
  form().Slider2().setValue(-4);
  for (int i = 0; i < 32; ++i) form().Slider1(i).setValue(3);

  form().Option1(3).click();
  EXPECT_EQ(App().state.EqString, chain);
  EXPECT_DOUBLE_EQ(App().state.MasterGain, gain);
  EXPECT_EQ(App().state.RangeMode, 1);
  EXPECT_EQ(App().state.LowCutMode, 0);
  EXPECT_EQ(form().Label7(0).text(), "Preset Settings: 3");
  EXPECT_EQ(form().Label7(7).text(), "Selected Frequency Value:  0db");
  for (int i = 0; i < 32; ++i) EXPECT_EQ(form().Slider1(i).value(), (i % 13) - 6) << i;
}

TEST_F(AppTest, NoPresetLoadsTheFallbackAndGlidesToFlat) {
  for (int i = 0; i < 32; ++i) form().Slider1(i).setValue(-8);
  form().Option1(2).click();
  // Another preset was selected first, so this click is a real change of selection.
  form().Option1(0).click();
  EXPECT_EQ(form().Label7(0).text(), "Preset Settings: 0");
  EXPECT_EQ(App().state.RangeMode, 1) << "the fallback text selects the narrow range";
  EXPECT_TRUE(form().Timer3().isActive());
  EXPECT_TRUE(test::WaitFor([this] { return !form().Timer3().isActive(); }, 20000));
  for (int i = 0; i < 32; ++i) EXPECT_EQ(form().Slider1(i).value(), 0) << i;
}

}  // namespace
}  // namespace veq

namespace veq {
namespace {

// The command line loads a preset into the same EQ string and master gain as a click on it in
// the window, so its renders run the window's filter.
using test::AppTest;

TEST_F(AppTest, CommandLineLoadsEveryPresetAsTheWindowDoes) {
  const std::string ini = (program_ / "AppPresets.ini").string();
  // Preset 1 is complete. Preset 2 has lower-case names and only four bands, and presets 3 and 4
  // have no band list, so both readers must also agree on what missing fields become.
  test::WriteFileBytes(ini,
                       "[Preset#1]\r\nFrequency=3:2:1:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:"
                       "0:0:0:-1:-2:-3:-4:LowCut=0:Range=1:BandWidth=012:AudioGain=140\r\n"
                       "[preset#2]\r\nfrequency=-12:12:0:5:LowCut=1:Range=0:BandWidth=200:"
                       "AudioGain=-60\r\n"
                       "[Preset#3]\r\nFrequency=range=1:BandWidth=7\r\n"
                       "[Preset#4]\r\nFrequency=AudioGain=20\r\n");
  for (int preset = 1; preset <= 4; ++preset) {
    TearDown();
    // A fresh window for each preset keeps values of the one before from filling fields that the
    // next leaves out.
    SetUp();
    form().Option1(preset).click();
    const AppContext& app = App();
    const EqualizerState loaded = SelectedPresetState(preset, {ini});
    EXPECT_EQ(loaded.EqString, app.state.EqString) << "preset " << preset;
    EXPECT_EQ(loaded.MasterGain, app.state.MasterGain) << "preset " << preset;
  }
}

}  // namespace
}  // namespace veq
