// The equalizer model against the window-driven code it replaces: for many random sequences of
// the user's intents, the model holds what the core's handlers, driving a stand-in of the
// window's sliders and options, hold after the same sequence: the EQ string byte for byte, the
// EQ string window's text, every band's gain text, the sliders, the settings and the captions.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/eq_string_builder.h"
#include "core/glide.h"
#include "core/left_out_filters.h"
#include "core/status_texts.h"
#include "core/tone_settings.h"
#include "jobs/filter_item.h"
#include "jobs/tool_lines.h"
#include "model_rig.h"
#include "presets/fake_preset_window.h"
#include "presets/preset_loading.h"
#include "presets/preset_store.h"
#include "presets/preset_value.h"
#include "presets/profile_edits.h"
#include "support/temp_dir.h"

namespace veq {
namespace {

// The core's handlers on the stand-in window, started as AppMain starts the window.
struct OldProgram {
  explicit OldProgram(const std::string& presetFile) : window(state) {
    // The captions the window is designed with, and those BuildBandControls writes.
    const std::pair<Caption, const char*> design[] = {
        {Caption::ScaleTop, "+12db"},
        {Caption::ScaleBottom, "-12db"},
        {Caption::RangeStatus, "EQ Range: +/- 12 db"},
        {Caption::LowCutStatus, "Low Cut Filter: Off"},
        {Caption::BandWidthStatus, "Current Bandwidth: 001 Hz"},
        {Caption::BandWidthReadout, "Current Bandwidth Settings: 001 Hz"},
    };
    for (const auto& [which, text] : design) window.eq.SetCaptionText(which, text);
    state.PresetFilePath = presetFile;
    state.MasterGain = 0;
    state.RangeMode = 0;
    state.LowCutMode = 1;
    ResetBands(state);
    window.SetGainSliderValue(5);
  }

  EqualizerState state;
  test::FakePresetWindow window;
  std::int16_t glideTicks = 0;
  bool glideEnabled = false;  // Timer3
};

enum class Step {
  kMoveBand,
  kBandWidth,
  kGain,
  kGainLabel,
  kRange,
  kLowCut,
  kPreset,
  kGlideTick,
  kPreview,
  kEditEqWindow,
  kCloseEqWindow,
  kCopyEqString,
};

// The steps in the proportions a session has them: mostly band moves and glide ticks.
Step RandomStep(std::mt19937& random) {
  static const std::vector<std::pair<Step, int>> kWeights = {
      {Step::kMoveBand, 30},    {Step::kBandWidth, 6},     {Step::kGain, 6},
      {Step::kGainLabel, 4},    {Step::kRange, 5},         {Step::kLowCut, 6},
      {Step::kPreset, 8},       {Step::kGlideTick, 25},    {Step::kPreview, 3},
      {Step::kEditEqWindow, 2}, {Step::kCloseEqWindow, 2}, {Step::kCopyEqString, 3},
  };
  int total = 0;
  for (const auto& [step, weight] : kWeights) total += weight;
  int pick = std::uniform_int_distribution<int>(0, total - 1)(random);
  for (const auto& [step, weight] : kWeights) {
    if (pick < weight) return step;
    pick -= weight;
  }
  return Step::kMoveBand;
}

int Between(std::mt19937& random, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random);
}

// One step on both; the model's preset clicks load through the preset code on the model.
void Apply(Step step, std::mt19937& random, OldProgram& old, EqualizerModel& model,
           const PresetFileLocation& presetFile) {
  test::FakeEqualizerWindow& eq = old.window.eq;
  switch (step) {
    case Step::kMoveBand: {
      const int band = Between(random, 0, kBandCount - 1);
      const int position = Between(random, -14, 14);
      eq.SetBandSliderValue(band, position);
      model.MoveBand(band, position);
      break;
    }
    case Step::kBandWidth: {
      const int width =
          Between(random, 0, 3) == 0 ? Between(random, -5, 260) : Between(random, 1, 12);
      eq.SetBandWidthSliderValue(width);
      model.SetBandWidth(width);
      break;
    }
    case Step::kGain: {
      const int gain = Between(random, -12, 12);
      eq.SetGainSliderValue(gain);
      model.SetGain(gain);
      break;
    }
    case Step::kGainLabel: {
      const int label = Between(random, 0, 3);
      Label4_MouseUp(old.state, eq, label);
      model.ClickGainLabel(label);
      break;
    }
    case Step::kRange: {
      // A user's click selects the option, also the one that is selected.
      const int option = Between(random, 0, 1);
      old.window.rangeOption = option;
      Option2_Click(old.state, eq, option);
      model.ChooseRange(option);
      break;
    }
    case Step::kLowCut: {
      const int option = Between(random, 0, 1);
      old.window.lowCutOption = option;
      Option3_Click(old.state, eq, option);
      model.ChooseLowCut(option);
      break;
    }
    case Step::kPreset: {
      const int number = Between(random, 0, 6);
      Option1_Click(old.state, old.window, old.glideTicks, number);
      if (old.window.glideEnabled) old.glideEnabled = true;
      old.window.glideEnabled = false;
      SelectPreset(model, presetFile, number);
      break;
    }
    case Step::kGlideTick:
      if (old.glideEnabled && !GlideTick(eq, old.glideTicks)) old.glideEnabled = false;
      model.GlideTick();
      break;
    case Step::kPreview:
      // Preview Audio: the gain's and the bandwidth's Scroll handling, then every band again.
      Slider2_Change(old.state, eq);
      Slider3_Change(old.state, eq);
      for (int i = 0; i < kBandCount; ++i) UpdateBand(old.state, eq, i);
      model.RebuildForPreview();
      break;
    case Step::kEditEqWindow: {
      const std::string text = eq.eqWindowText.substr(0, Between(random, 0, 80)) + "typed";
      eq.eqWindowText = text;
      model.EditEqWindowText(text);
      break;
    }
    case Step::kCloseEqWindow:
      eq.eqWindowText.clear();
      model.CloseEqWindow();
      break;
    case Step::kCopyEqString:
      eq.SetCaptionText(Caption::ClipboardButton, std::string(kDataOnClipboardCaption));
      model.CopyEqString();
      break;
  }
}

void ExpectSame(const OldProgram& old, const EqualizerModel& model, int rate) {
  const EqualizerState& state = old.state;
  const test::FakeEqualizerWindow& eq = old.window.eq;
  ASSERT_EQ(model.EqString(), state.EqString);
  ASSERT_EQ(model.EqWindowText(), eq.eqWindowText);
  for (int i = 0; i < kBandCount; ++i) {
    ASSERT_EQ(test::BandGainText(model, i), state.BandGain[i]) << "band " << i;
    ASSERT_EQ(model.Band(i).position, eq.bands[i].value) << "band " << i;
    ASSERT_EQ(model.BandMinimum(), eq.bands[i].min);
    ASSERT_EQ(model.BandMaximum(), eq.bands[i].max);
    ASSERT_EQ(model.BandTickSpacing(), eq.bands[i].tick);
  }
  ASSERT_EQ(model.BandWidth(), state.BandWidth);
  ASSERT_EQ(model.BandWidth(), eq.bandWidth);
  ASSERT_EQ(model.GainPosition(), eq.gain);
  ASSERT_EQ(model.MasterGain(), state.MasterGain);
  ASSERT_EQ(model.RangeMode(), state.RangeMode);
  ASSERT_EQ(model.LowCutMode(), state.LowCutMode);
  ASSERT_EQ(model.CurrentPreset(), state.CurrentPreset);
  ASSERT_EQ(model.GlideTicks(), old.glideTicks);
  ASSERT_EQ(model.GlideRunning(), old.glideEnabled);

  const std::pair<Caption, ViewText> captions[] = {
      {Caption::ClipboardButton, ViewText::kClipboardButton},
      {Caption::ScaleTop, ViewText::kScaleTop},
      {Caption::ScaleBottom, ViewText::kScaleBottom},
      {Caption::RangeStatus, ViewText::kRangeStatus},
      {Caption::LowCutStatus, ViewText::kLowCutStatus},
      {Caption::GainStatus, ViewText::kGainStatus},
      {Caption::BandWidthStatus, ViewText::kBandWidthStatus},
      {Caption::BandWidthReadout, ViewText::kBandWidthReadout},
      {Caption::GainReadout, ViewText::kGainReadout},
  };
  for (const auto& [caption, text] : captions) {
    ASSERT_EQ(model.Text(text), eq.CaptionText(caption)) << static_cast<int>(caption);
  }
  ASSERT_EQ(model.Text(ViewText::kPresetStatus), old.window.presetCaption);
  // The read-out's frequency is that of the band whose feedback ran last.
  ASSERT_EQ(model.Text(ViewText::kFrequencyStatus),
            eq.bandFeedbackCalls.empty()
                ? std::string(kDesignFrequencyStatus)
                : FrequencyStatusText(BandTable[eq.bandFeedbackCalls.back()].label));

  // What the tools get: the render's item from the EQ string, and what a playing preview
  // follows, the chain the settings give now.
  ASSERT_EQ(ToolItemText(model.BuiltToolItem()),
            PreviewFilterItem(state.MasterGain, state.EqString, rate, PreviewExtras{}));
  ASSERT_EQ(ToolItemText(model.CurrentToolItem()),
            PreviewFilterItem(state.MasterGain, AssembleEqString(state), rate, PreviewExtras{}));
  ASSERT_EQ(LeftOutNote(model.OutputChain(), rate),
            LeftOutNote(ModelEqString(state.EqString, state.MasterGain), rate));
}

// The preset file both read: hand-edited values, a saved one of every kind of setting, an
// empty value and, for 6, none.
void WritePresets(const std::string& file, std::mt19937& random) {
  const std::string values[] = {
      "3:2:1:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:0:-1:-2:-3:-4:"
      "LowCut=0:Range=1:BandWidth=012:AudioGain=140",
      "range=1:lowcut=0",
      "1:2:3:4:5:6:7:8:9:10:LowCut=1:Range=0:BandWidth=12:AudioGain=40",
      "",
  };
  for (int number = 1; number <= 4; ++number) {
    ASSERT_TRUE(
        test::WriteProfileString(PresetSection(number), "Frequency", values[number - 1], file));
  }
  PresetSettings settings;
  for (int& band : settings.bands) band = Between(random, -12, 12);
  settings.lowCutMode = Between(random, 0, 1);
  settings.rangeMode = Between(random, 0, 1);
  settings.bandWidth = Between(random, 1, 254);
  settings.masterGain = Between(random, -10, 10) / 5.0;
  ASSERT_TRUE(
      test::WriteProfileString(PresetSection(5), "Frequency", BuildPresetValue(settings), file));
}

TEST(ModelDifferentialTest, RandomSessionsGiveWhatTheWindowDrivenCodeGives) {
  constexpr int kSessions = 150;
  constexpr int kSteps = 80;
  constexpr int kRates[] = {8000, 16000, 22050, 44100, 48000};
  const test::TempDir dir;
  const PresetFileLocation presetFile{(dir / "AppPresets.ini").string()};
  int presetLoads = 0, glideSteps = 0, leftOut = 0;
  for (int session = 0; session < kSessions; ++session) {
    std::mt19937 random(1000 + session);
    WritePresets(presetFile.path, random);
    const int rate = kRates[session % std::size(kRates)];
    OldProgram old(presetFile.path);
    EqualizerModel model;
    model.SetSourceSampleRate(rate);
    ExpectSame(old, model, rate);
    std::vector<Step> steps;
    for (int k = 0; k < kSteps; ++k) {
      const Step step = RandomStep(random);
      steps.push_back(step);
      Apply(step, random, old, model, presetFile);
      presetLoads += step == Step::kPreset;
      glideSteps += step == Step::kGlideTick && old.glideEnabled;
      leftOut += !LeftOutOf(model.CurrentChain(), rate).empty();
      SCOPED_TRACE("session " + std::to_string(session) + ", step " + std::to_string(k) + " (" +
                   std::to_string(static_cast<int>(step)) + ")");
      ExpectSame(old, model, rate);
      if (HasFatalFailure()) return;
    }
  }
  // The sessions must reach what they are meant to compare.
  EXPECT_GT(presetLoads, 500);
  EXPECT_GT(glideSteps, 1000);
  EXPECT_GT(leftOut, 500);
}

}  // namespace
}  // namespace veq
