#include "core/left_out_filters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/band_table.h"
#include "core/eq_chain.h"
#include "core_response/chain_state.h"
#include "support/state_eq_string.h"

namespace veq {
namespace {

using test::MakeState;

// The EQ string of the state with the pieces of the listed bands taken out.
std::string Without(EqualizerState state, std::initializer_list<int> bands) {
  std::string kept;
  const int first = state.LowCutMode == 0 ? 3 : 0;
  if (first == 3) kept = std::string(kLowCutFilter) + std::string(kLowCutGain);
  for (int i = first; i < kBandCount; ++i) {
    if (std::find(bands.begin(), bands.end(), i) != bands.end()) continue;
    if (!kept.empty()) kept += ",";
    kept += std::string(BandTable[i].filterPrefix) + std::to_string(state.BandWidth) +
            ":g=" + state.BandGain[i];
  }
  return kept;
}

TEST(ToolFiltersTest, LeavesOutExactlyTheFiltersThatWouldPoisonTheOutput) {
  struct Case {
    const char* name;
    EqualizerState state;
    int sampleRate;
    std::initializer_list<int> leftOut;
  };
  EqualizerState shaped = MakeState(0, 1, 1.0, {"3", "-2", "-0"});
  const Case cases[] = {
      {"nothing at 48 kHz", MakeState(1, 254, 1.0, {"3"}), 48000, {}},
      {"nothing at 96 kHz", MakeState(0, 254, 1.0, {"3"}), 96000, {}},
      {"bands above half the rate stay: ffmpeg skips them", MakeState(1, 1, 1.0, {"3"}), 22050, {}},
      {"4K at 8 kHz", MakeState(1, 1, 1.0, {"-0"}), 8000, {24}},
      {"8K at 16 kHz, low cut on", shaped, 16000, {27}},
      {"16K at 32 kHz", MakeState(1, 1, 1.0, {"6"}), 32000, {30}},
      {"20K too wide at 44.1 kHz", MakeState(1, 208, 1.0, {"-0"}), 44100, {31}},
      {"20K too wide, low cut on", MakeState(0, 254, 1.0, {"6"}), 44100, {31}},
      {"5K too wide at 11.025 kHz", MakeState(1, 254, 1.0, {"-0"}), 11025, {25}},
      {"10K too wide at 22.05 kHz", MakeState(1, 254, 1.0, {"-0"}), 22050, {28}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FiltersText(ToolFilters(ChainOf(c.state), c.sampleRate)),
              Without(c.state, c.leftOut));
  }
}

TEST(LeftOutNoteTest, NamesTheBandsAndTheRate) {
  EXPECT_EQ(LeftOutNote(test::ModelChain(MakeState(1, 1, 1.0, {"-0"})), 16000),
            "8K band left out at 16000Hz");
  EXPECT_EQ(LeftOutNote(test::ModelChain(MakeState(0, 208, 1.0, {"-0"})), 44100),
            "20K band left out at 44100Hz");
  EXPECT_EQ(LeftOutNote(test::ModelChain(MakeState(1, 207, 1.0, {"-0"})), 44100), "");
  EXPECT_EQ(LeftOutNote(test::ModelChain(MakeState(1, 1, 1.0, {"-0"})), 22050), "")
      << "skipped bands are not left out";
  // Two at once: one exactly at half the rate, one far too wide below it.
  ChainModel two;
  two.filters = {{24, 4000, 2000, 0}, {18, 1000, 1, 3}, {27, 8000, 1, 0}};
  EXPECT_EQ(LeftOutNote(two, 16000), "4K, 8K left out at 16000Hz");
}

TEST(FilterNameTest, TheBandsLabelOrTheLowCut) {
  EXPECT_EQ(FilterName({27, 8000, 1, 0}), "8K");
  EXPECT_EQ(FilterName({3, 31.5, 1, 0}), "31.5hz");
  EXPECT_EQ(FilterName({kLowCutBand, 1, 25, -5}), "low cut");
}

}  // namespace
}  // namespace veq
