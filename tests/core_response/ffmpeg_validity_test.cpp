#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "core/left_out_filters.h"
#include "core/response_model.h"
#include "core/tool_item.h"
#include "core_response/chain_state.h"
#include "core_response/sine_measure.h"
#include "support/audio_tools.h"
#include "support/state_eq_string.h"
#include "support/temp_dir.h"

namespace veq {
namespace {

using test::ModelChain;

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
// the whole chain turns ffmpeg's float output NaN and the saved s16 file full-scale negative
// DC, while the chain the tools are given, without the left-out filter, stays sound.
TEST_P(ValidityLimitTest, TheFilterLeftOutIsTheOneThatBreaksFfmpegsOutput) {
  const LimitCase& c = GetParam();
  auto flat = [&](int bandWidth) { return test::MakeState(c.lowCutMode, bandWidth, 1.0, {"-0"}); };
  auto toolFilter = [&](int bandWidth) {
    return ToolItemText(MakeToolItem(ChainOf(flat(bandWidth)), 1, c.sampleRate));
  };
  int limit = 1;
  while (limit < 1000 && LeftOutFilters(ModelChain(flat(limit)), c.sampleRate).empty()) ++limit;
  EXPECT_EQ(limit, c.expectedLimit);
  const ChainModel broken = ModelChain(flat(limit));
  const std::vector<std::size_t> leftOut = LeftOutFilters(broken, c.sampleRate);
  ASSERT_EQ(leftOut.size(), 1u);
  EXPECT_EQ(broken.filters[leftOut.front()].frequencyHz, 20000);
  EXPECT_EQ(toolFilter(limit).find("f=20000:"), std::string::npos) << toolFilter(limit);
  EXPECT_EQ(toolFilter(limit - 1), test::WholeChainFilter(flat(limit - 1)));

  const auto belowGain =
      test::MeasureSineGainDb(test::WholeChainFilter(flat(limit - 1)), 1000, c.sampleRate);
  ASSERT_TRUE(belowGain.has_value());
  EXPECT_NEAR(*belowGain, ResponseDb(ModelChain(flat(limit - 1)), 1000, c.sampleRate), 0.01);
  const auto atGain =
      test::MeasureSineGainDb(test::WholeChainFilter(flat(limit)), 1000, c.sampleRate);
  ASSERT_TRUE(atGain.has_value());
  EXPECT_TRUE(std::isnan(*atGain)) << *atGain;
  const auto toolGain = test::MeasureSineGainDb(toolFilter(limit), 1000, c.sampleRate);
  ASSERT_TRUE(toolGain.has_value());
  EXPECT_NEAR(*toolGain, ResponseDb(broken, 1000, c.sampleRate), 0.01);

  test::TempDir dir;
  const auto source = dir / "source.wav";
  test::GenerateAudio(source, 0.5, "anoisesrc=color=pink:amplitude=0.25", c.sampleRate);
  auto saved = [&](const std::string& name, const std::string& filter) {
    const auto file = dir / (name + ".wav");
    EXPECT_TRUE(test::RenderFile(source, filter, file));
    return test::MeasureLevels(file);
  };
  const auto reference = saved("reference", test::WholeChainFilter(flat(1)));
  const auto below = saved("below", test::WholeChainFilter(flat(limit - 1)));
  const auto at = saved("at", test::WholeChainFilter(flat(limit)));
  const auto tool = saved("tool", toolFilter(limit));
  ASSERT_TRUE(reference && below && at && tool);
  EXPECT_NEAR(below->rmsDb, reference->rmsDb, 0.01);
  EXPECT_NEAR(below->dcOffset, reference->dcOffset, 0.001);
  EXPECT_LT(at->dcOffset, -0.99);
  EXPECT_NEAR(tool->rmsDb, reference->rmsDb, 0.01);
  EXPECT_NEAR(tool->dcOffset, reference->dcOffset, 0.001);
}

INSTANTIATE_TEST_SUITE_P(Rates, ValidityLimitTest,
                         ::testing::Values(LimitCase{"At44100", 44100, 1, 208},
                                           LimitCase{"At48000LowCutOn", 48000, 0, 392}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veq
