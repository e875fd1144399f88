#include "ui/output_warning.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core_response/chain_state.h"

namespace veq {
namespace {

using test::MakeState;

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
    EXPECT_NEAR(shown, PeakGainDb(ModelChain(c.state), 44100), 0.051);
    const std::string peak = Signed(shown);
    EXPECT_EQ(warning->text, "Warning: peak " + peak + "db > " + c.top + "db");
    EXPECT_EQ(warning->detail, "Warning: the output peaks at " + peak +
                                   " db (master gain included), above the " + c.top +
                                   " db top of the scale; it may clip.");
  }
}

TEST(OutputWarningTest, NamesTheFirstFilterThatCannotRunAtTheRate) {
  const auto warning = CheckOutput(ModelChain(MakeState(1, 208, 1.0, {"-0"})), 44100, 0);
  ASSERT_TRUE(warning.has_value());
  EXPECT_EQ(warning->text, "Warning: 20K invalid at 44100Hz");
  EXPECT_EQ(warning->detail,
            "Warning: the 20K filter cannot run at 44100 Hz with bandwidth 208; the output "
            "would not be sound.");
  EXPECT_EQ(CheckOutput(ModelChain(MakeState(1, 208, 1.0, {"-0"})), 48000, 0), std::nullopt);

  // Wider still, lower bands fail too; the first in the chain is named, even over a peak.
  const auto wider = CheckOutput(ModelChain(MakeState(0, 254, 1.0, {"6"})), 32000, 0);
  ASSERT_TRUE(wider.has_value());
  const ChainModel chain = ModelChain(MakeState(0, 254, 1.0, {"6"}));
  const auto first = FirstInvalidFilter(chain, 32000);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(wider->text, "Warning: " + std::string(BandTable[chain.filters[*first].band].label) +
                             " invalid at 32000Hz");
}

}  // namespace
}  // namespace veq
