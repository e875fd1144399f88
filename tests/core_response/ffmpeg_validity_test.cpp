#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "core/response_model.h"
#include "core_response/chain_state.h"
#include "core_response/sine_measure.h"
#include "support/audio_tools.h"
#include "support/temp_dir.h"

namespace veq {
namespace {

struct LimitCase {
  const char* name;
  int sampleRate;
  int lowCutMode;
  int expectedLimit;  // first bandwidth at which ffmpeg's output breaks
};

void PrintTo(const LimitCase& c, std::ostream* os) {
  *os << c.name;
}

class ValidityLimitTest : public ::testing::TestWithParam<LimitCase> {};

// Flat bands: below the limit they leave the sound as it is at bandwidth 1; at the limit
// the float chain turns NaN and the saved s16 file is full-scale negative DC.
TEST_P(ValidityLimitTest, ModelLimitIsWhereFfmpegOutputBreaks) {
  const LimitCase& c = GetParam();
  auto flat = [&](int bandWidth) { return test::MakeState(c.lowCutMode, bandWidth, 1.0, {"-0"}); };
  int limit = 1;
  while (limit < 1000 && ChainIsValid(ModelChain(flat(limit)), c.sampleRate)) ++limit;
  EXPECT_EQ(limit, c.expectedLimit);
  const ChainModel broken = ModelChain(flat(limit));
  const auto invalid = FirstInvalidFilter(broken, c.sampleRate);
  ASSERT_TRUE(invalid.has_value());
  EXPECT_EQ(broken.filters[*invalid].frequencyHz, 20000);

  const auto belowGain =
      test::MeasureSineGainDb(test::ToolFilter(flat(limit - 1)), 1000, c.sampleRate);
  ASSERT_TRUE(belowGain.has_value());
  EXPECT_NEAR(*belowGain, ResponseDb(ModelChain(flat(limit - 1)), 1000, c.sampleRate), 0.01);
  const auto atGain = test::MeasureSineGainDb(test::ToolFilter(flat(limit)), 1000, c.sampleRate);
  ASSERT_TRUE(atGain.has_value());
  EXPECT_TRUE(std::isnan(*atGain)) << *atGain;

  test::TempDir dir;
  const auto source = dir / "source.wav";
  test::GenerateAudio(source, 0.5, "anoisesrc=color=pink:amplitude=0.25", c.sampleRate);
  auto saved = [&](int bandWidth) {
    const auto file = dir / ("width" + std::to_string(bandWidth) + ".wav");
    EXPECT_TRUE(test::RenderFile(source, test::ToolFilter(flat(bandWidth)), file));
    return test::MeasureLevels(file);
  };
  const auto reference = saved(1);
  const auto below = saved(limit - 1);
  const auto at = saved(limit);
  ASSERT_TRUE(reference && below && at);
  EXPECT_NEAR(below->rmsDb, reference->rmsDb, 0.01);
  EXPECT_NEAR(below->dcOffset, reference->dcOffset, 0.001);
  EXPECT_LT(at->dcOffset, -0.99);
}

INSTANTIATE_TEST_SUITE_P(Rates, ValidityLimitTest,
                         ::testing::Values(LimitCase{"At44100", 44100, 1, 208},
                                           LimitCase{"At48000LowCutOn", 48000, 0, 392}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veq
