#include "ui/chain_magnitude.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core_response/chain_state.h"

namespace veq {
namespace {

using test::MakeState;

EqualizerState WithBand(EqualizerState state, int band, const std::string& gain) {
  state.BandGain[band] = gain;
  return state;
}

struct Setting {
  const char* name;
  EqualizerState state;
};

std::vector<Setting> Settings() {
  return {
      {"flat", MakeState(1, 1, 1.0, {"0"})},
      {"all +6 at width 1", MakeState(1, 1, 1.0, {"6"})},
      {"alternating with the low cut", MakeState(0, 2, 0.6, {"12", "-12", "-0", "5"})},
      {"top band boosted", WithBand(MakeState(1, 1, 1.0, {"-0"}), 31, "12")},
      {"wide boosts", MakeState(1, 10, 1.0, {"6"})},
      {"negative master gain", MakeState(0, 5, -1.4, {"-3", "4"})},
      {"silent", MakeState(1, 1, 0.0, {"3"})},
  };
}

TEST(ChainMagnitudeTest, AgreesWithTheResponseModel) {
  for (const Setting& setting : Settings()) {
    const ChainModel chain = ModelChain(setting.state);
    for (double rate : {44100.0, 48000.0, 96000.0}) {
      const ChainMagnitude magnitude = PrepareChainMagnitude(chain, rate);
      ASSERT_TRUE(magnitude.valid) << setting.name;
      for (double f : {10.0, 19.0, 31.5, 100.0, 1000.0, 7777.0, 16000.0, 0.99 * rate / 2}) {
        const double expected = ResponseDb(chain, f, rate);
        if (std::isinf(expected)) {
          EXPECT_EQ(MagnitudeDb(magnitude, f), expected) << setting.name << " " << f;
        } else {
          EXPECT_NEAR(MagnitudeDb(magnitude, f), expected, 1e-6) << setting.name << " " << f;
        }
      }
    }
  }
}

TEST(ChainMagnitudeTest, PeakFindsTheTopOfADenseScan) {
  for (const Setting& setting : Settings()) {
    const ChainModel chain = ModelChain(setting.state);
    for (double rate : {44100.0, 48000.0}) {
      const ChainMagnitude magnitude = PrepareChainMagnitude(chain, rate);
      const double peak = PeakMagnitudeDb(magnitude);
      // A dense scan of the span of the model's PeakGainDb (its magnitude is the model's,
      // checked above).
      double dense = -INFINITY;
      const double low = std::log(10.0), high = std::log(0.999 * rate / 2);
      constexpr int kDense = 12000;
      for (int i = 0; i < kDense; ++i) {
        const double f = std::exp(low + (high - low) * i / (kDense - 1));
        dense = std::fmax(dense, MagnitudeDb(magnitude, f));
      }
      if (std::isinf(dense)) {
        EXPECT_EQ(peak, dense) << setting.name;
        continue;
      }
      // Never below what the scan finds, and above it only by what falls between its
      // points.
      EXPECT_GE(peak, dense - 1e-9) << setting.name << " at " << rate;
      EXPECT_LE(peak, dense + 5e-3) << setting.name << " at " << rate;
    }
  }
}

TEST(ChainMagnitudeTest, AnInvalidChainHasNoMagnitude) {
  const ChainModel chain = ModelChain(MakeState(1, 208, 1.0, {"0"}));
  const ChainMagnitude magnitude = PrepareChainMagnitude(chain, 44100);
  EXPECT_FALSE(magnitude.valid);
  EXPECT_TRUE(std::isnan(MagnitudeDb(magnitude, 1000)));
  EXPECT_TRUE(std::isnan(PeakMagnitudeDb(magnitude)));
  EXPECT_TRUE(PrepareChainMagnitude(chain, 48000).valid) << "the same chain runs at 48 kHz";
}

}  // namespace
}  // namespace veq
