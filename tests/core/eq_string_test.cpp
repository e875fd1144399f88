#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "core/eq_string_builder.h"
#include "core/equalizer_state.h"
#include "support/fake_equalizer_window.h"

namespace veq {
namespace {

int CountFilters(const std::string& chain) {
  int n = 0;
  for (size_t pos = 0; (pos = chain.find("equalizer=", pos)) != std::string::npos; ++pos) ++n;
  return n;
}

// The 32 bands as the user and the tools meet them: the label under each slider, and the
// frequency that a move of that slider, and of no other, changes in the EQ string.
TEST(BandTableTest, EachSliderHasItsLabelAndMovesItsOwnFrequency) {
  struct Band {
    const char* frequency;
    const char* label;
  };
  const Band bands[] = {
      {"19", "19hz"},   {"20", "20hz"},   {"25", "25hz"},   {"31.5", "31.5hz"}, {"33", "33hz"},
      {"40", "40hz"},   {"50", "50hz"},   {"63", "63hz"},   {"75", "75hz"},     {"80", "80hz"},
      {"125", "125hz"}, {"160", "160hz"}, {"250", "250hz"}, {"313", "313hz"},   {"400", "400hz"},
      {"450", "450hz"}, {"500", "500hz"}, {"630", "630hz"}, {"1000", "1K"},     {"1250", "1.25K"},
      {"1600", "1.6K"}, {"2000", "2K"},   {"2500", "2.5K"}, {"3150", "3.15K"},  {"4000", "4K"},
      {"5000", "5K"},   {"6300", "6.3K"}, {"8000", "8K"},   {"10000", "10K"},   {"12500", "12.5K"},
      {"16000", "16K"}, {"20000", "20K"},
  };
  ASSERT_EQ(BandTable.size(), std::size(bands));
  {
    EqualizerState state;
    test::FakeEqualizerWindow window(state);
    SetBandLabels(window);
    for (int i = 0; i < kBandCount; ++i) EXPECT_EQ(window.bandLabels[i], bands[i].label) << i;
  }
  for (int moved = 0; moved < kBandCount; ++moved) {
    EqualizerState state;
    test::FakeEqualizerWindow window(state);
    window.SetBandSliderValue(moved, -3);
    std::string expected;
    for (int i = 0; i < kBandCount; ++i) {
      expected += std::string(i == 0 ? "" : ",") + "equalizer=f=" + bands[i].frequency +
                  ":width_type=o:width=1:g=" + (i == moved ? "3" : "0");
    }
    EXPECT_EQ(state.EqString, expected) << "band " << moved;
  }
}

TEST(EqualizerStateTest, StartsWithTheDocumentedValues) {
  EqualizerState state;
  for (const auto& g : state.BandGain) EXPECT_EQ(g, "0");
  EXPECT_EQ(state.BandWidth, 1);
  EXPECT_EQ(state.MasterGain, 0);
  EXPECT_EQ(state.RangeMode, 0);
  EXPECT_EQ(state.LowCutMode, 1);
  EXPECT_EQ(state.CurrentPreset, 0);
  EXPECT_TRUE(state.EqString.empty());
}

TEST(EqualizerStateTest, ResetBandsAndLabels) {
  EqualizerState state;
  test::FakeEqualizerWindow window(state);
  state.BandWidth = 40;
  state.BandGain[7] = "-5";
  ResetBands(state);
  EXPECT_EQ(state.BandWidth, 1);
  EXPECT_EQ(state.BandGain[7], "0");
  EXPECT_TRUE(state.EqString.empty());
  SetBandLabels(window);
  EXPECT_EQ(window.bandLabels[0], "19hz");
  EXPECT_EQ(window.bandLabels[31], "20K");
}

TEST(EqStringTest, WorkedExampleThenBandwidthThenLowCut) {
  EqualizerState state;
  test::FakeEqualizerWindow window(state);

  window.SetBandSliderValue(5, -3);
  EXPECT_EQ(state.BandGain[5], "3");
  EXPECT_EQ(state.EqString.size(), 1321u);
  EXPECT_EQ(
      state.EqString.rfind(
          "equalizer=f=19:width_type=o:width=1:g=0,equalizer=f=20:width_type=o:width=1:g=0,", 0),
      0u);
  EXPECT_NE(state.EqString.find(",equalizer=f=40:width_type=o:width=1:g=3,"), std::string::npos);
  EXPECT_EQ(window.eqWindowText, state.EqString);
  EXPECT_EQ(window.bandFeedbackCalls, std::vector<int>{5});

  window.SetBandWidthSliderValue(2);
  EXPECT_EQ(state.BandWidth, 2);
  EXPECT_EQ(state.EqString.rfind("equalizer=f=19:width_type=o:width=2:g=-0,", 0), 0u);
  EXPECT_NE(state.EqString.find(",equalizer=f=40:width_type=o:width=2:g=3,"), std::string::npos);
  EXPECT_EQ(CountFilters(state.EqString), 32);
  EXPECT_EQ(state.EqString.find("g=0"), std::string::npos) << "every band was updated";

  Option3_Click(state, window, 0);
  EXPECT_EQ(state.LowCutMode, 0);
  EXPECT_EQ(CountFilters(state.EqString), 32) << "a low-cut click does not rebuild";
  window.SetBandSliderValue(10, 4);
  EXPECT_EQ(CountFilters(state.EqString), 30);
  EXPECT_EQ(
      state.EqString.rfind(
          "equalizer=f=1:width_type=o:width=25:g=-5,equalizer=f=31.5:width_type=o:width=2:g=-0,",
          0),
      0u);
  EXPECT_NE(state.EqString.find("f=125:width_type=o:width=2:g=-4"), std::string::npos);
  EXPECT_EQ(state.BandGain[0], "-0") << "bands under the low cut keep their gain texts";

  Option3_Click(state, window, 1);
  window.SetBandSliderValue(0, -7);
  EXPECT_EQ(CountFilters(state.EqString), 32);
  EXPECT_EQ(state.EqString.rfind("equalizer=f=19:width_type=o:width=2:g=7,", 0), 0u);
}

TEST(EqStringTest, GainTextInvertsTheSliderInBothRanges) {
  struct Case {
    int range;
    int value;
    const char* gain;
  };
  const Case cases[] = {{0, -12, "12"}, {0, 12, "-12"}, {0, 5, "-5"}, {0, -5, "5"},
                        {1, -6, "6"},   {1, 6, "-6"},   {1, 0, "-0"}};
  for (const auto& c : cases) {
    EqualizerState state;
    test::FakeEqualizerWindow window(state);
    Option2_Click(state, window, c.range);
    window.bands[9].value = c.value;
    UpdateBand(state, window, 9);
    EXPECT_EQ(state.BandGain[9], c.gain) << c.range << " " << c.value;
    EXPECT_NE(state.EqString.find(std::string("f=80:width_type=o:width=1:g=") + c.gain + ","),
              std::string::npos);
  }
}

TEST(EqStringTest, EveryChainHasItsLengthAndShape) {
  const int bandWidths[] = {1, 9, 10, 99, 100, 254};
  const int positions[] = {-12, -10, -9, -1, 0, 1, 9, 10, 12};
  for (int lowCut : {0, 1}) {
    for (int width : bandWidths) {
      for (int pos : positions) {
        EqualizerState state;
        test::FakeEqualizerWindow window(state);
        state.LowCutMode = static_cast<std::int16_t>(lowCut);
        window.SetBandWidthSliderValue(width);
        for (int i = 0; i < kBandCount; ++i) window.bands[i].value = pos;
        for (int i = 0; i < kBandCount; ++i) UpdateBand(state, window, i);
        const std::string& chain = state.EqString;
        SCOPED_TRACE(chain);
        EXPECT_GE(chain.size(), 1242u);
        EXPECT_LE(chain.size(), 1449u);
        EXPECT_NE(chain.back(), ',');
        EXPECT_EQ(chain.find("volume="), std::string::npos);
        EXPECT_EQ(chain.find(' '), std::string::npos);
        EXPECT_EQ(CountFilters(chain), lowCut == 0 ? 30 : 32);
      }
    }
  }
}

TEST(EqStringTest, OutOfRangeIndexOnlyAppliesTheCaptionRule) {
  for (int index : {32, -1}) {
    EqualizerState state;
    test::FakeEqualizerWindow window(state);
    window.SetBandSliderValue(3, 2);
    const auto gains = state.BandGain;
    const std::string chain = state.EqString;
    const int writes = window.eqWindowWrites;

    window.SetCaptionText(Caption::ClipboardButton, kDataOnClipboard);
    UpdateBand(state, window, index);
    EXPECT_EQ(window.CaptionText(Caption::ClipboardButton), kCopyToClipboard);
    EXPECT_EQ(state.BandGain, gains);
    EXPECT_EQ(state.EqString, chain);
    EXPECT_EQ(window.eqWindowWrites, writes);
  }
}

TEST(EqStringTest, ClipboardCaptionReturnsOnlyFromDataOnClipboard) {
  EqualizerState state;
  test::FakeEqualizerWindow window(state);
  window.SetBandSliderValue(1, 1);
  EXPECT_EQ(window.CaptionText(Caption::ClipboardButton), " EQ String > Clipboard");
  window.SetCaptionText(Caption::ClipboardButton, kDataOnClipboard);
  window.SetBandSliderValue(1, 2);
  EXPECT_EQ(window.CaptionText(Caption::ClipboardButton), "EQ String > Clipboard");
  window.SetCaptionText(Caption::ClipboardButton, kDataOnClipboard);
  window.SetBandWidthSliderValue(30);  // the caption returns before any band is updated
  EXPECT_EQ(window.CaptionText(Caption::ClipboardButton), "EQ String > Clipboard");
}

TEST(EqStringTest, RebuildWritesTheWindowEmptyThenFull) {
  EqualizerState state;
  test::FakeEqualizerWindow window(state);
  window.SetBandSliderValue(4, 1);
  EXPECT_EQ(window.eqWindowWrites, 2);
  window.SetBandWidthSliderValue(3);
  EXPECT_EQ(window.eqWindowWrites, 2 + 64);
  EXPECT_EQ(window.eqWindowText, state.EqString);
}

}  // namespace
}  // namespace veq
