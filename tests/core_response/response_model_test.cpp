#include "core/response_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core_response/chain_state.h"
#include "support/state_eq_string.h"

namespace veq {
namespace {

using test::MakeState;
using test::ModelChain;

// The options of each filter in an EQ string, keyed by option name.
std::vector<std::map<std::string, std::string>> ParseChain(const std::string& chain) {
  std::vector<std::map<std::string, std::string>> filters;
  std::istringstream pieces(chain);
  for (std::string piece; std::getline(pieces, piece, ',');) {
    EXPECT_EQ(piece.rfind("equalizer=", 0), 0u) << piece;
    std::istringstream options(piece.substr(std::string("equalizer=").size()));
    auto& filter = filters.emplace_back();
    for (std::string option; std::getline(options, option, ':');) {
      const auto eq = option.find('=');
      filter[option.substr(0, eq)] = option.substr(eq + 1);
    }
  }
  return filters;
}

TEST(ModelEqStringTest, FollowsTheAssembledChain) {
  const EqualizerState states[] = {
      MakeState(1, 1, 1.0, {"0"}),
      MakeState(0, 25, 0.4, {"12", "-0", "-7", "3"}),
      MakeState(1, 254, -1.2, {"-12", "6"}),
      MakeState(0, 1, 2.0, {"-0"}),
  };
  for (const EqualizerState& state : states) {
    const ChainModel chain = ModelEqString(AssembleEqString(state), state.MasterGain);
    const auto parsed = ParseChain(AssembleEqString(state));
    ASSERT_EQ(chain.filters.size(), parsed.size());
    EXPECT_EQ(chain.masterGain, state.MasterGain);
    for (std::size_t i = 0; i < parsed.size(); ++i) {
      SCOPED_TRACE("filter " + std::to_string(i));
      const PeakingFilter& f = chain.filters[i];
      EXPECT_EQ(parsed[i].at("width_type"), "o");
      EXPECT_EQ(f.frequencyHz, std::stod(parsed[i].at("f")));
      EXPECT_EQ(f.widthOctaves, std::stod(parsed[i].at("width")));
      EXPECT_EQ(f.gainDb, std::stod(parsed[i].at("g")));
      const bool lowCut = state.LowCutMode == 0 && i == 0;
      EXPECT_EQ(f.band,
                lowCut ? kLowCutBand : static_cast<int>(i) + (state.LowCutMode == 0 ? 2 : 0));
    }
  }
}

TEST(ModelEqStringTest, AnUnbuiltStringHasNoFiltersAndAStrayPieceCannotRun) {
  const ChainModel unbuilt = ModelEqString("", 0.6);
  EXPECT_TRUE(unbuilt.filters.empty());
  EXPECT_EQ(unbuilt.masterGain, 0.6);
  EXPECT_NEAR(ResponseDb(unbuilt, 1000, 44100), 20 * std::log10(0.6), 1e-12);

  const ChainModel stray = ModelEqString(
      "equalizer=f=40:width_type=o:width=2:g=3,volume=2,equalizer=f=50:width_type=q:width=2:g=1,"
      "equalizer=f=63:width_type=o:width=2:g=",
      1);
  ASSERT_EQ(stray.filters.size(), 4u);
  EXPECT_EQ(stray.filters[0].band, 5);
  for (std::size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(FateAt(stray.filters[i], 44100), FilterFate::LeftOut) << i;
  }
  EXPECT_EQ(LeftOutFilters(stray, 44100), (std::vector<std::size_t>{1, 2, 3}));

  // An empty piece cannot run, at the end as anywhere else.
  for (const char* eq :
       {"equalizer=f=40:width_type=o:width=2:g=3,", ",equalizer=f=40:width_type=o:width=2:g=3"}) {
    const ChainModel empty = ModelEqString(eq, 1);
    ASSERT_EQ(empty.filters.size(), 2u) << eq;
    EXPECT_EQ(LeftOutFilters(empty, 44100).size(), 1u) << eq;
  }
}

TEST(ResponseModelTest, MasterGainScalesTheWholeCurveByItsMagnitude) {
  EqualizerState state = MakeState(0, 2, 1.0, {"5", "-3", "-0"});
  const ChainModel unity = ModelChain(state);
  for (double gain : {2.0, 0.4, -0.6, -2.0}) {
    ChainModel scaled = unity;
    scaled.masterGain = gain;
    for (double f : {30.0, 1000.0, 15000.0}) {
      EXPECT_NEAR(ResponseDb(scaled, f, 44100) - ResponseDb(unity, f, 44100),
                  20 * std::log10(std::fabs(gain)), 1e-9);
    }
  }
  ChainModel silent = unity;
  silent.masterGain = 0;
  EXPECT_EQ(ResponseDb(silent, 1000, 44100), -INFINITY);
}

// A flat band's poles and zeros cancel exactly, also where a huge width puts them on the
// unit circle; the curve must stay at 0 dB there instead of blowing up.
TEST(ResponseModelTest, FlatBandsGiveZeroDecibelsAtEveryWidthThatRuns) {
  struct Case {
    int bandWidth;
    double sampleRate;
  };
  for (const Case c : {Case{1, 44100}, Case{207, 44100}, Case{254, 48000}, Case{391, 48000}}) {
    const ChainModel chain = ModelChain(MakeState(1, c.bandWidth, 1.0, {"-0"}));
    ASSERT_TRUE(LeftOutFilters(chain, c.sampleRate).empty()) << c.bandWidth;
    for (double f : {10.0, 100.0, 5000.0, 21000.0}) {
      EXPECT_NEAR(ResponseDb(chain, f, c.sampleRate), 0, 1e-9) << c.bandWidth << " at " << f;
    }
  }
}

// Every filter meets the fate ffmpeg gives it at the rate: a band above half the rate is
// skipped, one exactly there or too wide for its place below it is left out, and the
// response is that of the filters that remain.
TEST(ResponseModelTest, EachFilterMeetsFfmpegsFateAtTheRate) {
  struct Case {
    const char* name;
    EqualizerState state;
    double sampleRate;
    std::vector<int> skipped;  // bands
    std::vector<int> leftOut;  // bands
  };
  EqualizerState badGain = MakeState(1, 1, 1.0, {"3"});
  badGain.BandGain[7] = "";
  const Case cases[] = {
      {"everything runs at 48 kHz", MakeState(1, 254, 1.0, {"3"}), 48000, {}, {}},
      {"too wide for 20 kHz at 44.1 kHz", MakeState(1, 208, 1.0, {"3"}), 44100, {}, {31}},
      {"just narrow enough at 44.1 kHz", MakeState(1, 207, 1.0, {"3"}), 44100, {}, {}},
      {"too wide, low cut on", MakeState(0, 254, 1.0, {"6"}), 44100, {}, {31}},
      {"4K exactly at half of 8 kHz",
       MakeState(1, 1, 1.0, {"3"}),
       8000,
       {25, 26, 27, 28, 29, 30, 31},
       {24}},
      {"8K exactly at half of 16 kHz", MakeState(0, 1, 1.0, {"3"}), 16000, {28, 29, 30, 31}, {27}},
      {"16K exactly at half of 32 kHz", MakeState(1, 1, 1.0, {"3"}), 32000, {31}, {30}},
      {"above half of 22.05 kHz", MakeState(1, 1, 1.0, {"3"}), 22050, {29, 30, 31}, {}},
      {"10K too wide at 22.05 kHz", MakeState(1, 254, 1.0, {"3"}), 22050, {29, 30, 31}, {28}},
      {"gain text not a number", badGain, 44100, {}, {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChainModel chain = ModelChain(c.state);
    ChainModel applied;
    applied.masterGain = chain.masterGain;
    std::vector<int> skipped, leftOut;
    std::vector<std::size_t> leftOutPositions;
    for (std::size_t i = 0; i < chain.filters.size(); ++i) {
      const PeakingFilter& filter = chain.filters[i];
      switch (FateAt(filter, c.sampleRate)) {
        case FilterFate::Applied:
          applied.filters.push_back(filter);
          break;
        case FilterFate::Skipped:
          skipped.push_back(filter.band);
          break;
        case FilterFate::LeftOut:
          leftOut.push_back(filter.band);
          leftOutPositions.push_back(i);
          break;
      }
    }
    EXPECT_EQ(skipped, c.skipped);
    EXPECT_EQ(leftOut, c.leftOut);
    EXPECT_EQ(LeftOutFilters(chain, c.sampleRate), leftOutPositions);
    // Only the applied filters shape the response: finite, and the same as theirs alone.
    for (double f : {20.0, 1000.0, 0.45 * c.sampleRate}) {
      const double db = ResponseDb(chain, f, c.sampleRate);
      EXPECT_TRUE(std::isfinite(db)) << f;
      EXPECT_DOUBLE_EQ(db, ResponseDb(applied, f, c.sampleRate)) << f;
    }
  }
}

// At 22.05 kHz the bands above 11 kHz are skipped by ffmpeg and so leave 1 kHz as it is; a
// model that applied them would add their skirts there.
TEST(ResponseModelTest, SkippedBandsDoNotCount) {
  EqualizerState topBands = MakeState(1, 3, 1.0, {"-0"});
  for (int band : {29, 30, 31}) topBands.BandGain[band] = "12";
  EXPECT_NEAR(ResponseDb(ModelChain(topBands), 1000, 22050), 0, 1e-9);
  EXPECT_GT(ResponseDb(ModelChain(topBands), 1000, 44100), 1);
}

}  // namespace
}  // namespace veq
