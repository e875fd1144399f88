#include "core/tone_settings.h"

#include <gtest/gtest.h>

#include "support/fake_equalizer_window.h"

namespace veq {
namespace {

TEST(ToneSettingsTest, GainSliderSetsMasterGainAndCaptions) {
  struct Case {
    int value;
    double masterGain;
    const char* status;
    const char* readout;
  };
  const Case cases[] = {
      {-10, -2.0, "Gain Settings -200% Of Source", "Gain:-200%"},
      {-3, -0.6, "Gain Settings -60% Of Source", "Gain:-60%"},
      {0, 0.0, "Gain Settings 0% Of Source", "Gain:0%"},
      {1, 0.2, "Gain Settings 20% Of Source", "Gain:20%"},
      {3, 0.6, "Gain Settings 60% Of Source", "Gain:60%"},
      {5, 1.0, "Gain Settings 100% Of Source", "Gain:100%"},
      {6, 1.2, "Gain Settings 120% Of Source", "Gain:120%"},
      {7, 1.4, "Gain Settings 140% Of Source", "Gain:140%"},
      {10, 2.0, "Gain Settings 200% Of Source", "Gain:200%"},
  };
  for (const auto& c : cases) {
    EqualizerState state;
    test::FakeEqualizerWindow window(state);
    window.gain = c.value;
    Slider2_Change(state, window);
    EXPECT_DOUBLE_EQ(state.MasterGain, c.masterGain) << c.value;
    EXPECT_EQ(window.CaptionText(Caption::GainStatus), c.status);
    EXPECT_EQ(window.CaptionText(Caption::GainReadout), c.readout);
    EXPECT_EQ(window.gainFeedbackCalls, 1);
  }
}

TEST(ToneSettingsTest, GainLabelsStepAndStopAtTheLimits) {
  struct Case {
    int start;
    int label;
    int expected;
  };
  const Case cases[] = {{5, 0, 0}, {5, 1, 4}, {5, 2, 6}, {10, 2, 10}, {-10, 1, -10}, {3, 3, 3}};
  for (const auto& c : cases) {
    EqualizerState state;
    test::FakeEqualizerWindow window(state);
    window.SetGainSliderValue(c.start);
    const int feedbackBefore = window.gainFeedbackCalls;
    Label4_MouseUp(state, window, c.label);
    EXPECT_EQ(window.gain, c.expected) << c.start << " label " << c.label;
    EXPECT_DOUBLE_EQ(state.MasterGain, c.expected / 5.0);
    if (c.label == 3) {
      EXPECT_EQ(window.gainFeedbackCalls, feedbackBefore) << "the read-out label does nothing";
    } else {
      EXPECT_GT(window.gainFeedbackCalls, feedbackBefore) << "the Scroll handling always runs";
    }
  }
}

TEST(ToneSettingsTest, BandWidthCaptionsUseThreeDigits) {
  struct Case {
    int value;
    const char* digits;
  };
  for (const Case& c : {Case{1, "001"}, Case{25, "025"}, Case{254, "254"}}) {
    EqualizerState state;
    test::FakeEqualizerWindow window(state);
    window.bandWidth = c.value;
    Slider3_Change(state, window);
    EXPECT_EQ(state.BandWidth, c.value);
    EXPECT_EQ(window.CaptionText(Caption::BandWidthReadout),
              std::string("Current Bandwidth Settings: ") + c.digits + " Hz");
    EXPECT_EQ(window.CaptionText(Caption::BandWidthStatus),
              std::string("Current Bandwidth: ") + c.digits + " Hz");
    EXPECT_NE(state.EqString.find(":width=" + std::to_string(c.value) + ":g="), std::string::npos);
  }
}

TEST(ToneSettingsTest, RangeSwitchResetsBandsAndComesBack) {
  EqualizerState state;
  test::FakeEqualizerWindow window(state);
  window.SetBandSliderValue(2, -11);
  window.SetBandSliderValue(20, 7);

  Option2_Click(state, window, 1);
  EXPECT_EQ(state.RangeMode, 1);
  EXPECT_EQ(window.CaptionText(Caption::ScaleTop), "+6db");
  EXPECT_EQ(window.CaptionText(Caption::ScaleBottom), "-6db");
  EXPECT_EQ(window.CaptionText(Caption::RangeStatus), "EQ Range: +/- 6 db");
  for (const auto& s : window.bands) {
    EXPECT_EQ(s.value, 0);
    EXPECT_EQ(s.min, -6);
    EXPECT_EQ(s.max, 6);
    EXPECT_EQ(s.tick, 1);
  }
  EXPECT_EQ(state.BandGain[2], "-0");
  EXPECT_EQ(state.BandGain[20], "-0");
  window.SetBandSliderValue(4, -9);
  EXPECT_EQ(window.bands[4].value, -6) << "the narrow range clamps";

  Option2_Click(state, window, 0);
  EXPECT_EQ(state.RangeMode, 0);
  EXPECT_EQ(window.CaptionText(Caption::ScaleTop), "+12db");
  EXPECT_EQ(window.CaptionText(Caption::ScaleBottom), "-12db");
  EXPECT_EQ(window.CaptionText(Caption::RangeStatus), "EQ Range: +/- 12 db");
  for (const auto& s : window.bands) {
    EXPECT_EQ(s.value, 0);
    EXPECT_EQ(s.min, -12);
    EXPECT_EQ(s.max, 12);
    EXPECT_EQ(s.tick, 2);
  }
  EXPECT_EQ(state.EqString.find("g=6"), std::string::npos);
}

TEST(ToneSettingsTest, LowCutStoresTheChoiceWithoutRebuilding) {
  EqualizerState state;
  test::FakeEqualizerWindow window(state);
  window.SetBandSliderValue(0, 1);
  const std::string chain = state.EqString;
  Option3_Click(state, window, 0);
  EXPECT_EQ(state.LowCutMode, 0);
  EXPECT_EQ(window.CaptionText(Caption::LowCutStatus), "Low Cut Filter: On");
  EXPECT_EQ(state.EqString, chain);
  Option3_Click(state, window, 1);
  EXPECT_EQ(state.LowCutMode, 1);
  EXPECT_EQ(window.CaptionText(Caption::LowCutStatus), "Low Cut Filter: Off");
}

}  // namespace
}  // namespace veq
