#include "core/response_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/eq_string_builder.h"
#include "core_response/chain_state.h"

namespace veq {
namespace {

using test::MakeState;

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

TEST(ModelChainTest, FollowsTheAssembledChain) {
  const EqualizerState states[] = {
      MakeState(1, 1, 1.0, {"0"}),
      MakeState(0, 25, 0.4, {"12", "-0", "-7", "3"}),
      MakeState(1, 254, -1.2, {"-12", "6"}),
      MakeState(0, 1, 2.0, {"-0"}),
  };
  for (const EqualizerState& state : states) {
    const ChainModel chain = ModelChain(state);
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
  EXPECT_EQ(PeakGainDb(silent, 44100), -INFINITY);
}

// A flat band's poles and zeros cancel exactly, also where a huge width puts them on the
// unit circle; the curve must stay at 0 dB there instead of blowing up.
TEST(ResponseModelTest, FlatBandsGiveZeroDecibelsAtEveryValidWidth) {
  struct Case {
    int bandWidth;
    double sampleRate;
  };
  for (const Case c : {Case{1, 44100}, Case{207, 44100}, Case{254, 48000}, Case{391, 48000}}) {
    const ChainModel chain = ModelChain(MakeState(1, c.bandWidth, 1.0, {"-0"}));
    ASSERT_TRUE(ChainIsValid(chain, c.sampleRate)) << c.bandWidth;
    for (double f : {10.0, 100.0, 5000.0, 21000.0}) {
      EXPECT_NEAR(ResponseDb(chain, f, c.sampleRate), 0, 1e-9) << c.bandWidth << " at " << f;
    }
    EXPECT_NEAR(PeakGainDb(chain, c.sampleRate), 0, 1e-9);
  }
}

TEST(ResponseModelTest, InvalidFilterIsNamedAndTheChainHasNoCurve) {
  struct Case {
    const char* name;
    EqualizerState state;
    double sampleRate;
    std::size_t position;  // in the chain's filter list
    int band;
  };
  EqualizerState badGain = MakeState(1, 1, 1.0, {"-0"});
  badGain.BandGain[7] = "";
  const Case cases[] = {
      {"too wide for 20 kHz at 44.1 kHz", MakeState(1, 208, 1.0, {"-0"}), 44100, 31, 31},
      {"too wide, low cut on", MakeState(0, 254, 1.0, {"6"}), 44100, 29, 31},
      {"too wide for 20 kHz at 48 kHz", MakeState(1, 392, 1.0, {"-0"}), 48000, 31, 31},
      {"20 kHz band exactly at Nyquist", MakeState(1, 1, 1.0, {"-0"}), 40000, 31, 31},
      {"gain text not a number", badGain, 44100, 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChainModel chain = ModelChain(c.state);
    const auto invalid = FirstInvalidFilter(chain, c.sampleRate);
    ASSERT_TRUE(invalid.has_value());
    EXPECT_EQ(*invalid, c.position);
    EXPECT_EQ(chain.filters[*invalid].band, c.band);
    EXPECT_FALSE(ChainIsValid(chain, c.sampleRate));
    EXPECT_TRUE(std::isnan(ResponseDb(chain, 1000, c.sampleRate)));
    EXPECT_TRUE(std::isnan(PeakGainDb(chain, c.sampleRate)));
  }
  // The width that breaks the 20 kHz band at 44.1 kHz is still fine at 48 kHz.
  EXPECT_TRUE(ChainIsValid(ModelChain(MakeState(1, 254, 1.0, {"6"})), 48000));
}

}  // namespace
}  // namespace veq
