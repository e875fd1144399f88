#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "core/band_table.h"
#include "core/eq_chain.h"
#include "core/equalizer_model.h"
#include "core/equalizer_state.h"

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
  for (int i = 0; i < kBandCount; ++i) EXPECT_EQ(BandTable[i].label, bands[i].label) << i;
  for (int moved = 0; moved < kBandCount; ++moved) {
    EqualizerModel model;
    model.MoveBand(moved, -3);
    std::string expected;
    for (int i = 0; i < kBandCount; ++i) {
      expected += std::string(i == 0 ? "" : ",") + "equalizer=f=" + bands[i].frequency +
                  ":width_type=o:width=1:g=" + (i == moved ? "3" : "0");
    }
    EXPECT_EQ(model.EqString(), expected) << "band " << moved;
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

// The gain text after "g=" of a band as the model holds it.
std::string GainOf(const EqualizerModel& model, int band) {
  return GainText({band, model.BandWidth(), model.Band(band)});
}

TEST(EqStringTest, WorkedExampleThenBandwidthThenLowCut) {
  EqualizerModel model;

  model.MoveBand(5, -3);
  EXPECT_EQ(GainOf(model, 5), "3");
  const std::string& chain = model.EqString();
  EXPECT_EQ(chain.size(), 1321u);
  EXPECT_EQ(
      chain.rfind(
          "equalizer=f=19:width_type=o:width=1:g=0,equalizer=f=20:width_type=o:width=1:g=0,", 0),
      0u);
  EXPECT_NE(chain.find(",equalizer=f=40:width_type=o:width=1:g=3,"), std::string::npos);
  EXPECT_EQ(model.EqWindowText(), chain);
  EXPECT_EQ(model.Text(ViewText::kFrequencyStatus), "Selected Frequency: 40hz");
  EXPECT_EQ(model.Text(ViewText::kValueStatus), "Selected Frequency Value: 3db");

  model.SetBandWidth(2);
  EXPECT_EQ(model.BandWidth(), 2);
  EXPECT_EQ(chain.rfind("equalizer=f=19:width_type=o:width=2:g=-0,", 0), 0u);
  EXPECT_NE(chain.find(",equalizer=f=40:width_type=o:width=2:g=3,"), std::string::npos);
  EXPECT_EQ(CountFilters(chain), 32);
  EXPECT_EQ(chain.find("g=0"), std::string::npos) << "every band was updated";

  model.ChooseLowCut(0);
  EXPECT_EQ(model.LowCutMode(), 0);
  EXPECT_EQ(CountFilters(chain), 32) << "a low-cut click does not rebuild";
  model.MoveBand(10, 4);
  EXPECT_EQ(CountFilters(chain), 30);
  EXPECT_EQ(
      chain.rfind(
          "equalizer=f=1:width_type=o:width=25:g=-5,equalizer=f=31.5:width_type=o:width=2:g=-0,",
          0),
      0u);
  EXPECT_NE(chain.find("f=125:width_type=o:width=2:g=-4"), std::string::npos);
  EXPECT_EQ(GainOf(model, 0), "-0") << "bands under the low cut keep their gain texts";

  model.ChooseLowCut(1);
  model.MoveBand(0, -7);
  EXPECT_EQ(CountFilters(chain), 32);
  EXPECT_EQ(chain.rfind("equalizer=f=19:width_type=o:width=2:g=7,", 0), 0u);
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
    SCOPED_TRACE(std::to_string(c.range) + " " + std::to_string(c.value));
    EqualizerModel model;
    model.ChooseRange(c.range);
    model.MoveBand(9, c.value);
    model.RebuildForPreview();  // band 9 updated also where it did not move
    EXPECT_EQ(GainOf(model, 9), c.gain);
    EXPECT_NE(model.EqString().find(std::string("f=80:width_type=o:width=1:g=") + c.gain + ","),
              std::string::npos);
  }
}

TEST(EqStringTest, EveryChainHasItsLengthAndShape) {
  const int bandWidths[] = {1, 9, 10, 99, 100, 254};
  const int positions[] = {-12, -10, -9, -1, 0, 1, 9, 10, 12};
  for (int lowCut : {0, 1}) {
    for (int width : bandWidths) {
      for (int pos : positions) {
        EqualizerModel model;
        model.ChooseLowCut(lowCut);
        model.SetBandWidth(width);
        for (int i = 0; i < kBandCount; ++i) model.MoveBand(i, pos);
        model.RebuildForPreview();
        const std::string& chain = model.EqString();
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

}  // namespace
}  // namespace veq
