#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <ostream>
#include <string>
#include <vector>

#include "core/response_model.h"
#include "core_response/chain_state.h"
#include "core_response/sine_measure.h"

namespace veq {
namespace {

constexpr double kToleranceDb = 0.1;

// Measures every frequency at once: one ffmpeg per sine, all running side by side.
std::vector<std::optional<double>> MeasureAll(const std::string& filter,
                                              const std::vector<double>& frequencies,
                                              int sampleRate) {
  std::vector<std::future<std::optional<double>>> runs;
  for (double f : frequencies) {
    runs.push_back(std::async(std::launch::async, test::MeasureSineGainDb, filter, f, sampleRate));
  }
  std::vector<std::optional<double>> gains;
  for (auto& run : runs) gains.push_back(run.get());
  return gains;
}

struct ResponseCase {
  const char* name;
  EqualizerState state;
  int sampleRate;
};

void PrintTo(const ResponseCase& c, std::ostream* os) {
  *os << c.name;
}

class ModelMatchesFfmpegTest : public ::testing::TestWithParam<ResponseCase> {};

TEST_P(ModelMatchesFfmpegTest, SineGainsFollowTheModel) {
  const ResponseCase& c = GetParam();
  const ChainModel chain = test::ModelChain(c.state);
  ASSERT_TRUE(LeftOutFilters(chain, c.sampleRate).empty());
  const std::vector<double> frequencies = {20,   31.5, 45,   80,    160,   400,   1000,
                                           2200, 4000, 7000, 10000, 15000, 19500, 21000};
  const auto measured = MeasureAll(test::WholeChainFilter(c.state), frequencies, c.sampleRate);
  double worst = 0;
  for (std::size_t i = 0; i < frequencies.size(); ++i) {
    ASSERT_TRUE(measured[i].has_value()) << frequencies[i] << " Hz";
    const double model = ResponseDb(chain, frequencies[i], c.sampleRate);
    EXPECT_NEAR(*measured[i], model, kToleranceDb) << frequencies[i] << " Hz";
    worst = std::fmax(worst, std::fabs(*measured[i] - model));
  }
  RecordProperty("worst_deviation_db", std::to_string(worst));
}

using test::MakeState;

EqualizerState OneBandBoosted() {
  EqualizerState state = MakeState(1, 1, 1.0, {"-0"});
  state.BandGain[18] = "12";  // 1 kHz
  return state;
}

EqualizerState LowCutWithDip() {
  EqualizerState state = MakeState(0, 1, 1.0, {"-0"});
  state.BandGain[28] = "-6";  // 10 kHz
  return state;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ModelMatchesFfmpegTest,
    ::testing::Values(
        ResponseCase{"OneBandBoosted", OneBandBoosted(), 44100},
        ResponseCase{"AllBandsPlus3", MakeState(1, 1, 1.0, {"3"}), 44100},
        ResponseCase{"AllBandsPlus3At48k", MakeState(1, 1, 1.0, {"3"}), 48000},
        ResponseCase{"LowCutOn", LowCutWithDip(), 44100},
        ResponseCase{"Bandwidth3", MakeState(1, 3, 1.0, {"4", "-4", "-0"}), 44100},
        ResponseCase{"MasterGain04", MakeState(1, 2, 0.4, {"6", "-0", "-9", "2"}), 44100},
        ResponseCase{"NegativeMasterGainLowCut", MakeState(0, 1, -1.2, {"-12", "12"}), 48000}),
    [](const auto& info) { return std::string(info.param.name); });

// The feature request's figures: every band at +6 dB gives far more than 6 dB, and a
// wide bandwidth gives a huge gain; ffmpeg's float chain really produces that peak.
struct PeakCase {
  const char* name;
  int bandWidth;
  double atLeastDb;
};

void PrintTo(const PeakCase& c, std::ostream* os) {
  *os << c.name;
}

class PeakGainMatchesFfmpegTest : public ::testing::TestWithParam<PeakCase> {};

TEST_P(PeakGainMatchesFfmpegTest, SineAtThePeakGetsThePeakGain) {
  const PeakCase& c = GetParam();
  constexpr int kRate = 44100;
  const EqualizerState state = MakeState(1, c.bandWidth, 1.0, {"6"});
  const ChainModel chain = test::ModelChain(state);

  // Where the peak lies, by a dense scan (the program's own peak search is checked
  // against such a scan with the response curve).
  double peakFrequency = 0;
  double peak = -INFINITY;
  for (int i = 0; i <= 12000; ++i) {
    const double f = 10 * std::pow(22049.0 / 10, i / 12000.0);
    const double db = ResponseDb(chain, f, kRate);
    if (db > peak) {
      peak = db;
      peakFrequency = f;
    }
  }
  EXPECT_GT(peak, c.atLeastDb);

  const auto measured =
      test::MeasureSineGainDb(test::WholeChainFilter(state), peakFrequency, kRate);
  ASSERT_TRUE(measured.has_value());
  EXPECT_NEAR(*measured, peak, kToleranceDb) << peakFrequency << " Hz";
}

INSTANTIATE_TEST_SUITE_P(AllBandsPlus6, PeakGainMatchesFfmpegTest,
                         ::testing::Values(PeakCase{"Bandwidth1", 1, 20},
                                           PeakCase{"Bandwidth10", 10, 150}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veq
