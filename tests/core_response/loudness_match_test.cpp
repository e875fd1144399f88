// The loudness change of the chain for pink noise, the figure the loudness-matched compare
// corrects the preview by: the K weighting against the standard's own filters, the figure
// for flat chains and the master gain, against what ffmpeg's loudness meter measures on real
// pink noise through the item the tools get, and its text in the status strip.
#include "core/loudness_match.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/eq_chain.h"
#include "core/number_text.h"
#include "core/status_texts.h"
#include "core/tool_item.h"
#include "support/audio_tools.h"

namespace veq {
namespace {

// The standard's two stages as it publishes them, run as the digital filters they are at
// 48 kHz.
double PublishedKWeightingDb(double frequencyHz) {
  const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * frequencyHz / 48000);
  const std::complex<double> z2 = z1 * z1;
  const auto stage = [&](double b0, double b1, double b2, double a1, double a2) {
    return std::abs((b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2));
  };
  return 20 * std::log10(stage(1.53512485958697, -2.69169618940638, 1.19839281085285,
                               -1.69065929318241, 0.73248077421585) *
                         stage(1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621));
}

TEST(KWeightingTest, FollowsTheStandardsFiltersAt48kHz) {
  for (double f : {10.0, 20.0, 38.0, 60.0, 100.0, 300.0, 997.0, 1500.0, 2000.0, 4000.0, 8000.0,
                   12000.0, 16000.0}) {
    // The filters at 48 kHz are warped towards half the rate; the weighting is not.
    const double tolerance = f <= 8000 ? 0.01 : 0.05;
    EXPECT_NEAR(10 * std::log10(KWeightingPower(f)), PublishedKWeightingDb(f), tolerance)
        << f << " Hz";
  }
}

// A chain of every band at the bandwidth, each band's gain in dB given by `gainOf`; a band at
// 0 has been moved there and reads "-0".
EqChain ChainOf(int bandWidth, bool lowCut, const std::function<int(int)>& gainOf) {
  EqChain chain;
  chain.bandWidth = bandWidth;
  chain.lowCut = lowCut;
  for (int band = 0; band < kBandCount; ++band) chain.bands[band] = {-gainOf(band), true};
  return chain;
}

int Flat(int) {
  return 0;
}

TEST(PinkNoiseLevelChangeTest, FlatChainsChangeNothingAndTheMasterGainIsItsLevel) {
  for (int rate : {8000, 22050, 44100, 96000}) {
    SCOPED_TRACE(rate);
    // Before the EQ string is built there are no filters; after, every band at "-0", at the
    // narrowest and the widest bandwidth, with filters skipped or left out at the low rates.
    EXPECT_NEAR(PinkNoiseLevelChangeDb(MakeToolItem(std::nullopt, 1, rate), rate), 0, 1e-9);
    for (int width : {1, 254}) {
      EXPECT_NEAR(PinkNoiseLevelChangeDb(MakeToolItem(ChainOf(width, false, Flat), 1, rate), rate),
                  0, 1e-9);
    }
    for (double gain : {0.4, 1.6, -0.6}) {
      const ToolItem item = MakeToolItem(ChainOf(3, false, Flat), gain, rate);
      EXPECT_NEAR(PinkNoiseLevelChangeDb(item, rate), 20 * std::log10(std::fabs(gain)), 1e-9);
      EXPECT_NEAR(LevelMatchCorrectionDb(item, rate), -20 * std::log10(std::fabs(gain)), 1e-9);
    }
  }
  // A silent item is infinitely quieter, and there is nothing to correct.
  const ToolItem silent =
      MakeToolItem(ChainOf(2, true, [](int band) { return band % 5; }), 0, 44100);
  EXPECT_EQ(PinkNoiseLevelChangeDb(silent, 44100), -INFINITY);
  EXPECT_EQ(LevelMatchCorrectionDb(silent, 44100), 0);
}

// One setting against the meter.
struct LoudnessCase {
  std::string name;
  int sampleRate;
  int bandWidth;
  bool lowCut;
  double masterGain;
  std::function<int(int)> gainOf;
};

void PrintTo(const LoudnessCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr double kToleranceDb = 0.5;
constexpr double kNoiseSeconds = 10;
// ffmpeg's meter gates out what is quieter than -70 LUFS and counts nothing above +10 LUFS:
// the noise reads -40.7 LUFS, so the changes of the table (-29 to +50 dB) stay inside.
constexpr double kNoiseAmplitude = 0.05;

// Integrated loudness (LUFS) that ffmpeg's ebur128 meter gives the fixed pink noise of the
// heard band at the rate after `filters` (none: the noise as it is). The noise is cut to the
// band the model judges, by steep linear-phase FIR filters at 20 Hz and, where it lies below
// half the rate, at 20 kHz.
std::optional<double> MeasuredLoudness(int sampleRate, const std::string& filters) {
  const std::string rate = std::to_string(sampleRate);
  const std::string noise =
      "anoisesrc=color=pink:seed=24681:amplitude=" + ShortestDecimal(kNoiseAmplitude) +
      ":duration=" + ShortestDecimal(kNoiseSeconds) + ":sample_rate=" + rate + "[noise];";
  std::string band = "sinc=r=" + rate + ":hp=" + ShortestDecimal(kLowestHeardHz) +
                     ":hptaps=" + std::to_string(sampleRate / 3 | 1);
  if (kHighestHeardHz < sampleRate / 2.0) band += ":lp=" + ShortestDecimal(kHighestHeardHz);
  const std::string graph = noise + band + "[band];[noise][band]afir=gtype=none:precision=double," +
                            (filters.empty() ? "" : filters + ",") +
                            "ebur128=metadata=1,ametadata=mode=print:key=lavfi.r128.I:file=-";
  const test::ToolResult run = test::RunTool({"ffmpeg", "-hide_banner", "-nostdin", "-v", "error",
                                              "-filter_complex", graph, "-f", "null", "-"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // Printed for every frame; the last one holds the whole stream.
  const std::string key = "lavfi.r128.I=";
  const std::size_t at = run.output.rfind(key);
  if (run.exit_code != 0 || at == std::string::npos) return std::nullopt;
  return std::stod(run.output.substr(at + key.size()));
}

class LoudnessAgainstMeterTest : public ::testing::TestWithParam<LoudnessCase> {};

TEST_P(LoudnessAgainstMeterTest, TheFigureIsTheMeasuredChange) {
  const LoudnessCase& c = GetParam();
  const ToolItem item =
      MakeToolItem(ChainOf(c.bandWidth, c.lowCut, c.gainOf), c.masterGain, c.sampleRate);
  const std::optional<double> before = MeasuredLoudness(c.sampleRate, "");
  const std::optional<double> after = MeasuredLoudness(c.sampleRate, ToolItemText(item));
  ASSERT_TRUE(before && after);
  const double measured = *after - *before;
  const double model = PinkNoiseLevelChangeDb(item, c.sampleRate);
  EXPECT_NEAR(model, measured, kToleranceDb);
  EXPECT_EQ(LevelMatchCorrectionDb(item, c.sampleRate), -model);
  char figures[64];
  std::snprintf(figures, sizeof figures, "measured %.3f dB, model %.3f dB", measured, model);
  RecordProperty("figures", figures);
}

std::vector<LoudnessCase> Cases() {
  constexpr int k1K = 18, k125 = 10, k630 = 17, k10K = 28;
  return {
      {"Flat", 44100, 1, false, 1.0, Flat},
      {"MasterGainAlone", 48000, 5, false, 0.4, Flat},
      {"OneBandBoosted", 44100, 1, false, 1.0, [](int band) { return band == k1K ? 12 : 0; }},
      {"BassCut", 44100, 2, false, 1.0, [](int band) { return band < k125 ? -12 : 0; }},
      {"Tilt", 48000, 1, false, 1.0, [](int band) { return -6 + 12 * band / 31; }},
      {"LowCut", 44100, 1, true, 1.0, Flat},
      {"WideBoosts", 44100, 40, false, 0.6, [](int band) { return band % 4 == 0 ? 6 : 0; }},
      {"MidScoopLowCutAndGain", 22050, 3, true, 1.8,
       [](int band) { return band >= k125 && band <= k630 ? -12 : 0; }},
      // The bands from 4K up lie at or above half the rate: skipped or left out.
      {"LowRateWide", 8000, 12, false, 1.0,
       [](int band) { return band >= 24 ? 12 : (band % 3) - 1; }},
      {"HighRateTreble", 96000, 3, false, 1.2, [](int band) { return band >= k10K ? 12 : 0; }},
  };
}

INSTANTIATE_TEST_SUITE_P(Settings, LoudnessAgainstMeterTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

TEST(LevelMatchedStatusTextTest, OneDecimalWithItsSign) {
  const struct {
    double correctionDb;
    const char* text;
  } cases[] = {
      {-3.2, "Level matched: -3.2 dB"},  {1.5, "Level matched: +1.5 dB"},
      {-3.24, "Level matched: -3.2 dB"}, {-3.26, "Level matched: -3.3 dB"},
      {12, "Level matched: +12.0 dB"},   {-43.5625, "Level matched: -43.6 dB"},
      {0, "Level matched: 0.0 dB"},      {-0.0, "Level matched: 0.0 dB"},
      {0.04, "Level matched: 0.0 dB"},   {-0.049, "Level matched: 0.0 dB"},
      {0.06, "Level matched: +0.1 dB"},  {-0.06, "Level matched: -0.1 dB"},
      {-0.96, "Level matched: -1.0 dB"}, {250.04, "Level matched: +250.0 dB"},
  };
  for (const auto& c : cases) EXPECT_EQ(LevelMatchedStatusText(c.correctionDb), c.text);
  // A flat chain's correction, and a boost's.
  EXPECT_EQ(LevelMatchedStatusText(
                LevelMatchCorrectionDb(MakeToolItem(ChainOf(1, false, Flat), 1, 44100), 44100)),
            "Level matched: 0.0 dB");
  const ToolItem boost =
      MakeToolItem(ChainOf(1, false, [](int band) { return band == 18 ? 12 : 0; }), 1, 44100);
  EXPECT_EQ(LevelMatchedStatusText(LevelMatchCorrectionDb(boost, 44100)), "Level matched: -3.0 dB");
}

}  // namespace
}  // namespace veq
