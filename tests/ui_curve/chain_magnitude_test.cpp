/*
 * Checks the prepared form of an EQ chain's magnitude against the slower reference, the response
 * model. Each test builds an EqualizerState, turns it into a ChainModel and prepares that for one
 * sample rate; single frequencies and the peak are then read from the prepared object. The tests
 * build on each other: the peak test scans with MagnitudeDb, so its result means something only
 * while the agreement test passes.
 */
#include "ui/chain_magnitude.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core_response/chain_state.h"

namespace veq {
namespace {

using test::MakeState;
using test::ModelChain;

// Takes the state by value, so the caller's state stays as it was. The gain is text, which keeps
// "-0" distinct from "0"; band counts from 0, so 31 is the top band.
EqualizerState WithBand(EqualizerState state, int band, const std::string& gain) {
  state.BandGain[band] = gain;
  return state;
}

struct Setting {
  const char* name;
  EqualizerState state;
};

// The rows reach for the extremes: widths from 1 to 254, and master gains that are zero or
// negative. A gain of -1.4 has the magnitude 1.4, about +2.9 dB, while a gain of 0 has the level
// minus infinity.
std::vector<Setting> Settings() {
  return {
      {"flat", MakeState(1, 1, 1.0, {"0"})},
      {"all +6 at width 1", MakeState(1, 1, 1.0, {"6"})},
      {"alternating with the low cut", MakeState(0, 2, 0.6, {"12", "-12", "-0", "5"})},
      {"top band boosted", WithBand(MakeState(1, 1, 1.0, {"-0"}), 31, "12")},
      {"wide boosts", MakeState(1, 10, 1.0, {"6"})},
      {"negative master gain", MakeState(0, 5, -1.4, {"-3", "4"})},
      {"silent", MakeState(1, 1, 0.0, {"3"})},
      {"wide but flat", MakeState(1, 254, 1.0, {"-0"})},
      {"wide boosts and cuts", MakeState(0, 254, 1.0, {"3", "-2"})},
  };
}

TEST(ChainMagnitudeTest, AgreesWithTheResponseModel) {
  for (const Setting& setting : Settings()) {
    const ChainModel chain = ModelChain(setting.state);
    for (double rate : {8000.0, 16000.0, 22050.0, 44100.0, 48000.0, 96000.0}) {
      const ChainMagnitude magnitude = PrepareChainMagnitude(chain, rate);
      for (double f : {10.0, 19.0, 31.5, 100.0, 1000.0, 3333.0, 7777.0, 16000.0, 0.99 * rate / 2}) {
        // The fixed frequencies suit the high rates; at 8000 Hz, 7777 and 16000 lie past the 4000
        // Hz limit and drop out, while 0.99 * rate / 2 gives 3960 and stays.
        if (f >= rate / 2) continue;
        const double expected = ResponseDb(chain, f, rate);
        // Infinite levels need an exact comparison, since the difference of two equal infinities
        // is NaN and fits no tolerance.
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
    for (double rate : {16000.0, 44100.0, 48000.0}) {
      const ChainMagnitude magnitude = PrepareChainMagnitude(chain, rate);
      const double peak = PeakMagnitudeDb(magnitude);
      // A dense scan from 10 Hz to just under half the rate (the magnitude is the model's,
      // checked above).
      double dense = -INFINITY;
      const double low = std::log(10.0), high = std::log(0.999 * rate / 2);
      constexpr int kDense = 12000;
      for (int i = 0; i < kDense; ++i) {
        // Evenly spaced in the logarithm: at 44100 Hz the points run from 10 to about 22028 Hz,
        // each some 0.064% above the last, so narrow low bands are sampled as finely as high ones.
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

// Filters that ffmpeg skips or that the tools are not given add nothing to the magnitude.
TEST(ChainMagnitudeTest, OnlyTheFiltersThatRunHaveASection) {
  struct Case {
    int bandWidth;
    double sampleRate;
    std::size_t sections;
  };
  // Both width and rate decide what is left out: width 208 loses one of 32 bands at 44100 Hz and
  // none at 48000.
  for (const Case c : {Case{208, 44100, 31}, Case{208, 48000, 32}, Case{1, 22050, 29},
                       Case{1, 16000, 27}, Case{254, 8000, 24}}) {
    const ChainModel chain = ModelChain(MakeState(1, c.bandWidth, 1.0, {"-0"}));
    const ChainMagnitude magnitude = PrepareChainMagnitude(chain, c.sampleRate);
    // Every band is flat here, so the level is 0 dB whichever filters run; only this count shows
    // which were left out.
    EXPECT_EQ(magnitude.sections.size(), c.sections) << c.bandWidth << " at " << c.sampleRate;
    EXPECT_NEAR(MagnitudeDb(magnitude, 1000), 0, 1e-9);
    EXPECT_NEAR(PeakMagnitudeDb(magnitude), 0, 1e-9);
  }
}

}  // namespace
}  // namespace veq
