// The tone controls' intents on the equalizer model: the gain slider and its labels, the
// bandwidth slider, the range and the low-cut options, each with the texts it writes.
#include <gtest/gtest.h>

#include <string>

#include "core/band_table.h"
#include "core/equalizer_model.h"

namespace veq {
namespace {

TEST(ToneIntentsTest, GainSliderSetsMasterGainAndCaptions) {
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
      {6, 1.2, "Gain Settings 120% Of Source", "Gain:120%"},
      {7, 1.4, "Gain Settings 140% Of Source", "Gain:140%"},
      {10, 2.0, "Gain Settings 200% Of Source", "Gain:200%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EqualizerModel model;
    int told = 0;
    model.SetObserver([&](const EqualizerChanges& changes) { told += changes.gain; });
    model.SetGain(c.value);
    EXPECT_DOUBLE_EQ(model.MasterGain(), c.masterGain);
    EXPECT_EQ(model.Text(ViewText::kGainStatus), c.status);
    EXPECT_EQ(model.Text(ViewText::kGainReadout), c.readout);
    EXPECT_EQ(told, 1);
  }
  // The start: 5, "100%".
  const EqualizerModel fresh;
  EXPECT_DOUBLE_EQ(fresh.MasterGain(), 1.0);
  EXPECT_EQ(fresh.Text(ViewText::kGainStatus), "Gain Settings 100% Of Source");
  EXPECT_EQ(fresh.Text(ViewText::kGainReadout), "Gain:100%");
}

TEST(ToneIntentsTest, GainLabelsStepAndStopAtTheLimits) {
  struct Case {
    int start;
    int label;
    int expected;
  };
  const Case cases[] = {{5, 0, 0}, {5, 1, 4}, {5, 2, 6}, {10, 2, 10}, {-10, 1, -10}, {3, 3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " label " + std::to_string(c.label));
    EqualizerModel model;
    model.SetGain(c.start);
    model.CopyEqString();  // the gain's handling brings the clipboard caption back
    model.ClickGainLabel(c.label);
    EXPECT_EQ(model.GainPosition(), c.expected);
    EXPECT_DOUBLE_EQ(model.MasterGain(), c.expected / 5.0);
    // The read-out label does nothing; the others run the gain's handling, also at a limit.
    EXPECT_EQ(model.Text(ViewText::kClipboardButton),
              c.label == 3 ? "Data On Clipboard" : "EQ String > Clipboard");
  }
}

TEST(ToneIntentsTest, BandWidthCaptionsUseThreeDigits) {
  struct Case {
    int value;
    const char* digits;
  };
  for (const Case& c : {Case{2, "002"}, Case{25, "025"}, Case{254, "254"}}) {
    SCOPED_TRACE(c.value);
    EqualizerModel model;
    model.SetBandWidth(c.value);
    EXPECT_EQ(model.BandWidth(), c.value);
    EXPECT_EQ(model.Text(ViewText::kBandWidthReadout),
              std::string("Current Bandwidth Settings: ") + c.digits + " Hz");
    EXPECT_EQ(model.Text(ViewText::kBandWidthStatus),
              std::string("Current Bandwidth: ") + c.digits + " Hz");
    EXPECT_NE(model.EqString().find(":width=" + std::to_string(c.value) + ":g="),
              std::string::npos);
  }
  const EqualizerModel fresh;
  EXPECT_EQ(fresh.Text(ViewText::kBandWidthReadout), "Current Bandwidth Settings: 001 Hz");
  EXPECT_EQ(fresh.Text(ViewText::kBandWidthStatus), "Current Bandwidth: 001 Hz");
}

TEST(ToneIntentsTest, RangeSwitchResetsBandsAndComesBack) {
  EqualizerModel model;
  model.MoveBand(2, -11);
  model.MoveBand(20, 7);

  model.ChooseRange(1);
  EXPECT_EQ(model.RangeMode(), 1);
  EXPECT_EQ(model.Text(ViewText::kScaleTop), "+6db");
  EXPECT_EQ(model.Text(ViewText::kScaleBottom), "-6db");
  EXPECT_EQ(model.Text(ViewText::kRangeStatus), "EQ Range: +/- 6 db");
  EXPECT_EQ(model.BandMinimum(), -6);
  EXPECT_EQ(model.BandMaximum(), 6);
  EXPECT_EQ(model.BandTickSpacing(), 1);
  for (int band = 0; band < kBandCount; ++band) EXPECT_EQ(model.Band(band).position, 0) << band;
  // The bands that moved back to 0 were updated: "-0".
  for (int band : {2, 20}) {
    EXPECT_NE(model.EqString().find("equalizer=f=" + std::string(BandTable[band].frequency) +
                                    ":width_type=o:width=1:g=-0"),
              std::string::npos)
        << band;
  }
  model.MoveBand(4, -9);
  EXPECT_EQ(model.Band(4).position, -6) << "the narrow range clamps";

  model.ChooseRange(0);
  EXPECT_EQ(model.RangeMode(), 0);
  EXPECT_EQ(model.Text(ViewText::kScaleTop), "+12db");
  EXPECT_EQ(model.Text(ViewText::kScaleBottom), "-12db");
  EXPECT_EQ(model.Text(ViewText::kRangeStatus), "EQ Range: +/- 12 db");
  EXPECT_EQ(model.BandMinimum(), -12);
  EXPECT_EQ(model.BandMaximum(), 12);
  EXPECT_EQ(model.BandTickSpacing(), 2);
  for (int band = 0; band < kBandCount; ++band) EXPECT_EQ(model.Band(band).position, 0) << band;
  EXPECT_EQ(model.EqString().find("g=6"), std::string::npos);
}

TEST(ToneIntentsTest, LowCutStoresTheChoiceWithoutRebuilding) {
  EqualizerModel model;
  model.MoveBand(0, 1);
  const std::string chain = model.EqString();
  const int rebuilds = model.ChainRebuilds();
  model.ChooseLowCut(0);
  EXPECT_EQ(model.LowCutMode(), 0);
  EXPECT_EQ(model.Text(ViewText::kLowCutStatus), "Low Cut Filter: On");
  EXPECT_EQ(model.EqString(), chain);
  EXPECT_EQ(model.ChainRebuilds(), rebuilds);
  model.ChooseLowCut(1);
  EXPECT_EQ(model.LowCutMode(), 1);
  EXPECT_EQ(model.Text(ViewText::kLowCutStatus), "Low Cut Filter: Off");
}

}  // namespace
}  // namespace veq
