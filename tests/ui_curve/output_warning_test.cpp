/*
 * Checks when CheckOutput warns about a chain of filters and what it then says. It takes a chain
 * model, a sample rate and a range mode, where 0 puts the top of the scale at +12 dB and 1 at +6
 * dB, and returns nothing when there is no cause to warn. Two causes are covered: a peak above the
 * top, and filters that cannot run at the rate. The second is tried on flat chains so that no peak
 * takes its place, and the last test combines both.
 */
#include "ui/output_warning.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core_response/chain_state.h"

namespace veq {
namespace {

using test::MakeState;
using test::ModelChain;

std::string Signed(double db) {
  char text[32];
  std::snprintf(text, sizeof text, "%+.1f", db);
  return text;
}

TEST(OutputWarningTest, QuietWhileTheOutputStaysOnTheScale) {
  EqualizerState oneBandAtTheTop = MakeState(1, 1, 1.0, {"-0"});
  oneBandAtTheTop.BandGain[12] = "12";
  EqualizerState narrowAtTheTop = MakeState(1, 1, 1.0, {"-0"});
  narrowAtTheTop.BandGain[20] = "6";
  struct Case {
    const char* name;
    EqualizerState state;
    int rangeMode;
  };
  const Case cases[] = {
      {"flat", MakeState(1, 1, 1.0, {"0"}), 0},
      {"one band at the top", oneBandAtTheTop, 0},
      {"one band at the top of the narrow range", narrowAtTheTop, 1},
      {"low cut and cuts", MakeState(0, 3, 1.0, {"-12", "-4"}), 0},
      {"silent", MakeState(1, 10, 0.0, {"6"}), 0},
      {"wide but flat", MakeState(1, 254, 1.0, {"-0"}), 1},
      {"double gain: +6.02 shows as +6.0", MakeState(1, 1, 2.0, {"-0"}), 1},
  };
  // The rate matters here: at 44100 Hz the chain of width 254 would lose its 20K band and bring a
  // warning although it is flat. Double gain is 20 * log10(2) = 6.02 dB, above the narrow top of 6
  // but equal to it at one decimal, and has to stay quiet.
  for (const Case& c : cases) {
    EXPECT_EQ(CheckOutput(ModelChain(c.state), 48000, static_cast<std::int16_t>(c.rangeMode)),
              std::nullopt)
        << c.name;
  }
}

TEST(OutputWarningTest, NamesThePeakAboveTheTopOfTheRange) {
  EqualizerState narrowBoosted = MakeState(1, 1, 1.2, {"-0"});
  narrowBoosted.BandGain[20] = "6";
  struct Case {
    const char* name;
    EqualizerState state;
    int rangeMode;
    const char* top;
  };
  // Overlapping filters add up, so bands at +6 each pass +12 together. In the second case the
  // master gain of 1.2 adds about 1.6 dB to the band's 6.
  const Case cases[] = {
      {"all +6 at width 1", MakeState(1, 1, 1.0, {"6"}), 0, "+12"},
      {"a band at the top and more gain", narrowBoosted, 1, "+6"},
      {"wide boosts", MakeState(1, 10, 1.0, {"6"}), 0, "+12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto warning =
        CheckOutput(ModelChain(c.state), 44100, static_cast<std::int16_t>(c.rangeMode));
    ASSERT_TRUE(warning.has_value());
    double shown = 0;
    ASSERT_EQ(std::sscanf(warning->text.c_str(), "Warning: peak %lf", &shown), 1);
    // Rounding to one decimal can be off by 0.05 dB; the remaining 0.001 allows for two ways of
    // finding the peak.
    EXPECT_NEAR(shown, test::DensePeakDb(ModelChain(c.state), 44100), 0.051);
    const std::string peak = Signed(shown);
    EXPECT_EQ(warning->text, "Warning: peak " + peak + "db > " + c.top + "db");
    EXPECT_EQ(warning->detail, "Warning: the output peaks at " + peak +
                                   " db (master gain included), above the " + c.top +
                                   " db top of the scale; it may clip.");
  }
}

TEST(OutputWarningTest, NamesTheFiltersLeftOutAtTheRate) {
  const auto tooWide = CheckOutput(ModelChain(MakeState(1, 208, 1.0, {"-0"})), 44100, 0);
  ASSERT_TRUE(tooWide.has_value());
  EXPECT_EQ(tooWide->text, "20K band left out at 44100Hz");
  EXPECT_EQ(tooWide->detail,
            "The 20K band's filter cannot run at 44100 Hz and would turn the whole output into "
            "silence or full-scale DC, so Preview and Save As leave it out; the EQ string keeps "
            "it.");
  EXPECT_EQ(CheckOutput(ModelChain(MakeState(1, 208, 1.0, {"-0"})), 48000, 0), std::nullopt);

  // 8K is exactly half of 16000, so even width 1 fails. The bands above it are not named.
  const auto atHalfTheRate = CheckOutput(ModelChain(MakeState(0, 1, 1.0, {"-0"})), 16000, 0);
  ASSERT_TRUE(atHalfTheRate.has_value());
  EXPECT_EQ(atHalfTheRate->text, "8K band left out at 16000Hz");

  ChainModel two;
  // The first filter fails by its width of 2000, the second by lying at half the rate; two names
  // need the plural wording.
  two.filters = {{24, 4000, 2000, 0}, {27, 8000, 1, 0}};
  const auto both = CheckOutput(two, 16000, 0);
  ASSERT_TRUE(both.has_value());
  EXPECT_EQ(both->text, "4K, 8K left out at 16000Hz");
  EXPECT_EQ(both->detail.rfind("The 4K and 8K bands' filters cannot run at 16000 Hz ", 0), 0u)
      << both->detail;
  EXPECT_NE(both->detail.find("leave them out; the EQ string keeps them."), std::string::npos);
}

// A peak above the scale is said first, since it changes with every move; its long form
// names what is left out as well.
TEST(OutputWarningTest, APeakAboveTheScaleComesFirst) {
  const ChainModel chain = ModelChain(MakeState(1, 1, 1.0, {"6"}));
  const auto warning = CheckOutput(chain, 16000, 0);
  ASSERT_TRUE(warning.has_value());
  EXPECT_EQ(warning->text.rfind("Warning: peak +", 0), 0u) << warning->text;
  // A flat chain of the same width at the same rate gives the left-out sentence alone, which must
  // close the long form after one space.
  const std::string leftOut =
      CheckOutput(ModelChain(MakeState(1, 1, 1.0, {"-0"})), 16000, 0)->detail;
  EXPECT_EQ(warning->detail.substr(warning->detail.size() - leftOut.size() - 1), " " + leftOut);
  EXPECT_EQ(CheckOutput(chain, 44100, 0)->detail.find("left out"), std::string::npos);
}

}  // namespace
}  // namespace veq
