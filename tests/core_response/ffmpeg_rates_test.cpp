// Real renders of the tool line that Save As and the command line run, at the common sample
// rates, flat and shaped, at the narrowest and the widest bandwidth: whatever the rate does to
// the chain, the file holds the sound the response model promises, never NaN, silence or
// full-scale DC.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "core/response_model.h"
#include "core_response/chain_state.h"
#include "jobs/tool_lines.h"
#include "support/audio_tools.h"
#include "support/state_eq_string.h"
#include "support/temp_dir.h"

namespace veq {
namespace {

namespace fs = std::filesystem;

constexpr double kToneAmplitude = 0.004;
constexpr int kTones = 12;
constexpr double kSeconds = 1.5;
// The analysis takes the last whole second, long after every filter has settled; the tones
// lie on whole hertz, so each fills its own bin of that second exactly.
constexpr double kSettleSeconds = 0.5;
constexpr double kToleranceDb = 0.5;

struct RateCase {
  int sampleRate;
  int bandWidth;
  bool shaped;
};

std::string CaseName(const RateCase& c) {
  return "At" + std::to_string(c.sampleRate) + "Hz_Bandwidth" + std::to_string(c.bandWidth) +
         (c.shaped ? "_Shaped" : "_Flat");
}

void PrintTo(const RateCase& c, std::ostream* os) {
  *os << CaseName(c);
}

// Flat: every band at 0 after a move ("-0"). Shaped: every band moved, among them those
// that lie at or above half of one of the rates (4K, 5K, 8K, 10K, 16K, 20K), with the low cut.
EqualizerState CaseState(const RateCase& c) {
  if (!c.shaped) return test::MakeState(1, c.bandWidth, 1.0, {"-0"});
  return test::MakeState(0, c.bandWidth, 1.0, {"3", "-2", "-0", "4", "-3", "1"});
}

// kTones whole-hertz frequencies, log-spaced from 40 Hz to 45 % of the rate.
std::vector<int> ToneFrequencies(int sampleRate) {
  std::vector<int> tones;
  const double low = std::log(40.0), high = std::log(0.45 * sampleRate);
  for (int i = 0; i < kTones; ++i) {
    tones.push_back(static_cast<int>(std::lround(std::exp(low + (high - low) * i / (kTones - 1)))));
  }
  return tones;
}

// The file's first channel as 64-bit samples, decoded by ffmpeg.
std::vector<double> Decode(const fs::path& file, const fs::path& raw) {
  const test::ToolResult r =
      test::RunTool({"ffmpeg", "-hide_banner", "-nostdin", "-v", "error", "-y", "-i", file.string(),
                     "-ac", "1", "-f", "f64le", raw.string()});
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string bytes = test::ReadFileBytes(raw);
  std::vector<double> samples(bytes.size() / sizeof(double));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(double));
  return samples;
}

// Magnitude of one whole-hertz tone over the analysed second.
double ToneMagnitude(const std::vector<double>& samples, int sampleRate, int hz) {
  const auto first = static_cast<std::size_t>(kSettleSeconds * sampleRate);
  std::complex<double> sum;
  for (int n = 0; n < sampleRate; ++n) {
    sum += samples[first + n] * std::polar(1.0, -2 * std::numbers::pi * hz * n / sampleRate);
  }
  return 2 * std::abs(sum) / sampleRate;
}

class RenderAtRateTest : public ::testing::TestWithParam<RateCase> {};

TEST_P(RenderAtRateTest, TheFileHoldsTheModelsResponse) {
  const RateCase& c = GetParam();
  const test::TempDir dir;
  const std::vector<int> tones = ToneFrequencies(c.sampleRate);
  std::string sum;
  for (int hz : tones) {
    if (!sum.empty()) sum += '+';
    sum += "sin(2*PI*";
    sum += std::to_string(hz);
    sum += "*t)";
  }
  char expression[64];
  std::snprintf(expression, sizeof expression, "%g*(", kToneAmplitude);
  test::GenerateAudio(dir / "tones.wav", kSeconds,
                      "aevalsrc=" + std::string(expression) + sum + ")", c.sampleRate);

  const EqualizerState state = CaseState(c);
  const ToolLine line = RenderLine("", (dir / "tones.wav").string(), state.MasterGain,
                                   ChainOf(state), c.sampleRate, {}, (dir / "out.wav").string());
  const test::ToolResult run = test::RunTool(line.items);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  const ChainModel chain = test::ModelChain(state);

  const std::vector<double> source = Decode(dir / "tones.wav", dir / "in.f64");
  const std::vector<double> output = Decode(dir / "out.wav", dir / "out.f64");
  ASSERT_EQ(output.size(), source.size());
  double mean = 0, peak = 0;
  for (double x : output) {
    ASSERT_TRUE(std::isfinite(x));
    mean += x / static_cast<double>(output.size());
    peak = std::fmax(peak, std::fabs(x));
  }
  EXPECT_LT(std::fabs(mean), 1e-4) << "no DC";
  EXPECT_LT(peak, 0.5) << "no full scale";
  EXPECT_GT(peak, kToneAmplitude) << "not silent";

  double worst = 0;
  for (int hz : tones) {
    const double measured = 20 * std::log10(ToneMagnitude(output, c.sampleRate, hz) /
                                            ToneMagnitude(source, c.sampleRate, hz));
    const double model = ResponseDb(chain, hz, c.sampleRate);
    EXPECT_NEAR(measured, model, kToleranceDb) << hz << " Hz";
    worst = std::fmax(worst, std::fabs(measured - model));
  }
  RecordProperty("worst_deviation_db", std::to_string(worst));
}

std::vector<RateCase> Cases() {
  std::vector<RateCase> cases;
  for (int rate : {8000, 11025, 16000, 22050, 32000, 44100, 48000, 96000}) {
    for (int bandWidth : {1, 254}) {
      for (bool shaped : {false, true}) cases.push_back({rate, bandWidth, shaped});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Rates, RenderAtRateTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return CaseName(info.param); });

}  // namespace
}  // namespace veq
