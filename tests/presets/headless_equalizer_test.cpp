/*
 * Drives a HeadlessEqualizer through its sliders, options and SelectPreset, and checks that the
 * EqualizerState it hands out follows. A control that moves updates its field in the state and,
 * for bands and bandwidth, the EQ string; a control set to what it already holds must leave the
 * state alone. Some tests write marker values straight into the state to tell the two apart. The
 * preset tests write an ini file into a temporary folder, select a preset, and compare the outcome
 * with literal text or with test::FakePresetWindow.
 */
#include "presets/headless_equalizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/band_table.h"
#include "presets/fake_preset_window.h"
#include "presets/preset_store.h"
#include "presets/profile_edits.h"
#include "support/temp_dir.h"

namespace veq {
namespace {

using test::WriteProfileString;

TEST(HeadlessEqualizerTest, StartsAsTheWindowAfterStartUp) {
  const HeadlessEqualizer eq({"/presets.ini"});
  const EqualizerState& state = eq.State();
  EXPECT_EQ(state.PresetFilePath, "/presets.ini");
  EXPECT_EQ(state.MasterGain, 1.0);
  EXPECT_EQ(state.BandWidth, 1);
  EXPECT_EQ(state.RangeMode, 0);
  EXPECT_EQ(state.LowCutMode, 1);
  EXPECT_EQ(state.CurrentPreset, 0);
  EXPECT_EQ(state.EqString, "");
  for (const std::string& gain : state.BandGain) EXPECT_EQ(gain, "0");
  // The master gain is the slider position divided by 5, so position 5 stands for a factor of 1.0.
  EXPECT_EQ(eq.GainSliderValue(), 5);
  EXPECT_EQ(eq.BandWidthSliderValue(), 1);
  EXPECT_EQ(eq.RangeOption(), 0);
  EXPECT_EQ(eq.LowCutOption(), 1);
  for (int i = 0; i < kBandCount; ++i) {
    EXPECT_EQ(eq.BandSliderValue(i), 0);
    EXPECT_EQ(eq.BandSliderMin(i), -12);
    EXPECT_EQ(eq.BandSliderMax(i), 12);
  }
  EXPECT_EQ(eq.CaptionText(Caption::GainStatus), "Gain Settings 100% Of Source");
  EXPECT_FALSE(eq.GlideEnabled());
}

TEST(HeadlessEqualizerTest, SlidersClampAndRaiseChangeOnlyWhenTheValueMoves) {
  HeadlessEqualizer eq({""});
  EqualizerState& state = eq.State();
  eq.SetBandSliderValue(5, 40);
  // 40 is cut to 12, the top of the starting range. The gain text carries the opposite sign of the
  // slider, so position 12 reads "-12".
  EXPECT_EQ(eq.BandSliderValue(5), 12);
  EXPECT_EQ(state.BandGain[5], "-12");
  EXPECT_NE(state.EqString.find("equalizer=f=40:width_type=o:width=1:g=-12"), std::string::npos);

  // The same value again raises nothing: the marker stays.
  state.EqString = "marker";
  eq.SetBandSliderValue(5, 12);
  eq.SetGainSliderValue(5);
  eq.SetBandWidthSliderValue(1);
  EXPECT_EQ(state.EqString, "marker");

  // A new limit that moves the value raises Change too.
  eq.SetBandSliderMax(5, 3);
  // Band 5 stood at 12, above the new maximum of 3, so the limit pulls it down and the gain text
  // follows.
  EXPECT_EQ(eq.BandSliderValue(5), 3);
  EXPECT_EQ(state.BandGain[5], "-3");
  eq.SetBandSliderMin(7, 4);
  // Band 7 stood at 0, below the new minimum of 4, so it is pushed up while its maximum stays
  // where it was.
  EXPECT_EQ(eq.BandSliderValue(7), 4);
  EXPECT_EQ(eq.BandSliderMax(7), 12);
  EXPECT_EQ(state.BandGain[7], "-4");

  eq.SetGainSliderValue(-30);
  EXPECT_EQ(eq.GainSliderValue(), -10);
  EXPECT_EQ(state.MasterGain, -2.0);
  eq.SetBandWidthSliderValue(999);
  EXPECT_EQ(state.BandWidth, 254);
  EXPECT_NE(state.EqString.find("equalizer=f=20000:width_type=o:width=254:g=-0"),
            std::string::npos);
}

TEST(HeadlessEqualizerTest, OptionsRaiseClickOnlyWhenTheSelectionChanges) {
  HeadlessEqualizer eq({""});
  EqualizerState& state = eq.State();
  eq.SetBandSliderValue(3, -9);
  // 5 is a marker that neither option would write. Range option 0 and low cut option 1 are
  // selected from the start, so a click raised for them would overwrite it.
  state.RangeMode = 5;
  state.LowCutMode = 5;
  eq.SelectRangeOption(0);
  eq.SelectLowCutOption(1);
  EXPECT_EQ(state.RangeMode, 5);
  EXPECT_EQ(state.LowCutMode, 5);
  EXPECT_EQ(eq.BandSliderValue(3), -9);

  eq.SelectRangeOption(1);
  EXPECT_EQ(state.RangeMode, 1);
  // A change of range puts the band back to 0 instead of clamping it: -9 clamped to the new
  // minimum would have given -6.
  EXPECT_EQ(eq.BandSliderValue(3), 0);
  EXPECT_EQ(eq.BandSliderMin(3), -6);
  EXPECT_EQ(state.BandGain[3], "-0");
  eq.SelectLowCutOption(0);
  EXPECT_EQ(state.LowCutMode, 0);
  EXPECT_EQ(eq.CaptionText(Caption::LowCutStatus), "Low Cut Filter: On");
}

TEST(HeadlessEqualizerTest, LoadsTheDocumentedPresetTwo) {
  const test::TempDir dir;
  const std::string file = (dir / "AppPresets.ini").string();
  WriteProfileString("Preset#2", "Frequency",
                     "3:2:1:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:-1:-2:-3:-4:"
                     "LowCut=0:Range=1:BandWidth=012:AudioGain=140",
                     file);
  HeadlessEqualizer eq({file});
  SelectPreset(eq.State(), eq, 2);
  // LowCut=0 turns the low cut on. Its single entry at f=1 then stands in the chain in place of
  // bands 0 to 2, which is why the loop below starts at band 3.
  std::string expected = "equalizer=f=1:width_type=o:width=25:g=-5";
  const std::vector<std::string> top = {"1", "2", "3", "4"};
  for (int i = 3; i < kBandCount; ++i) {
    expected += ",equalizer=f=" + std::string(BandTable[i].frequency) +
                ":width_type=o:width=12:g=" + (i >= 28 ? top[i - 28] : std::string("-0"));
  }
  EXPECT_EQ(eq.State().EqString, expected);
  // AudioGain=140 is divided by 20 to give slider position 7, and 7 / 5 is 1.4.
  EXPECT_EQ(eq.State().MasterGain, 1.4);
  EXPECT_EQ(eq.State().CurrentPreset, 2);
  EXPECT_EQ(eq.BandSliderValue(0), 3);
  // Band 0 still takes its stored position and gain text, although the low cut keeps it out of the
  // chain.
  EXPECT_EQ(eq.State().BandGain[0], "-3");
  EXPECT_FALSE(eq.GlideEnabled());
}

// The same preset texts through the window model the preset store is tested with.
TEST(HeadlessEqualizerTest, SelectingGivesWhatTheWindowModelGives) {
  const test::TempDir dir;
  const std::string file = (dir / "AppPresets.ini").string();
  const std::vector<std::string> values = {
      "3:2:1:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:-1:-2:-3:-4:"
      "LowCut=0:Range=1:BandWidth=012:AudioGain=140",
      "-12:12:-7:7:0:1:2:3:4:5:6:7:8:9:10:11:12:-1:-2:-3:-4:-5:-6:-7:-8:-9:-10:-11:-12:0:0:9:"
      "LowCut=1:Range=0:BandWidth=254:AudioGain=-200",
      "range=1:lowcut=0",
      "1:2:3:4:5:6:7:8:9:10:LowCut=1:Range=0:BandWidth=12:AudioGain=40",
      "0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:"
      "LowCut=1:Range=7:BandWidth=001:AudioGain=100",
      "",
  };
  for (std::size_t n = 0; n < values.size(); ++n) {
    WriteProfileString(PresetSection(static_cast<int>(n) + 1), "Frequency", values[n], file);
  }
  // The count runs one past the saved values: preset 6 is saved with an empty value, while preset
  // 7 has no section in the file at all.
  for (int number = 1; number <= static_cast<int>(values.size()) + 1; ++number) {
    SCOPED_TRACE(number <= static_cast<int>(values.size()) ? values[number - 1] : "not saved");
    HeadlessEqualizer eq({file});
    SelectPreset(eq.State(), eq, number);

    // The model is brought to its start-up settings by hand. This has to come before the
    // selection, because a setting that the preset text does not give keeps its earlier value.
    EqualizerState modelState;
    test::FakePresetWindow model(modelState);
    modelState.PresetFilePath = file;
    modelState.MasterGain = 0;
    ResetBands(modelState);
    model.SetGainSliderValue(5);
    SelectPreset(modelState, model, number);

    EXPECT_EQ(eq.State().EqString, modelState.EqString);
    EXPECT_EQ(eq.State().MasterGain, modelState.MasterGain);
    EXPECT_EQ(eq.State().BandGain, modelState.BandGain);
    EXPECT_EQ(eq.State().BandWidth, modelState.BandWidth);
    EXPECT_EQ(eq.State().RangeMode, modelState.RangeMode);
    EXPECT_EQ(eq.State().LowCutMode, modelState.LowCutMode);
    for (int i = 0; i < kBandCount; ++i) EXPECT_EQ(eq.BandSliderValue(i), model.BandSliderValue(i));
  }
}

TEST(HeadlessEqualizerTest, NoPresetAsksForTheGlide) {
  HeadlessEqualizer eq({""});
  SelectPreset(eq.State(), eq, 0);
  EXPECT_TRUE(eq.GlideEnabled());
  EXPECT_EQ(eq.State().CurrentPreset, 0);
}

}  // namespace
}  // namespace veq
