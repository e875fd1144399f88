#include <gtest/gtest.h>

#include "core/equalizer_model.h"
#include "support/audio_tools.h"

namespace veq {
namespace {

struct ChainCase {
  const char* name;
  int range;
  int lowCut;
  int bandWidth;
  int bandPosition;  // every band slider at this position
};

class FfmpegAcceptsChainTest : public ::testing::TestWithParam<ChainCase> {};

TEST_P(FfmpegAcceptsChainTest, RendersANoiseSignal) {
  const ChainCase& c = GetParam();
  EqualizerModel model;
  model.ChooseRange(c.range);
  model.ChooseLowCut(c.lowCut);
  model.SetBandWidth(c.bandWidth);
  for (int i = 0; i < kBandCount; ++i) model.MoveBand(i, c.bandPosition);
  model.RebuildForPreview();  // every band updated, the low cut built in

  test::ToolResult r = test::RunTool({"ffmpeg", "-hide_banner", "-nostdin", "-f", "lavfi", "-i",
                                      "anoisesrc=color=pink:sample_rate=44100:duration=0.5", "-af",
                                      "volume=1," + model.EqString(), "-f", "null", "-"});
  EXPECT_EQ(r.exit_code, 0) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Settings, FfmpegAcceptsChainTest,
                         ::testing::Values(ChainCase{"WideTopLowCutOff", 0, 1, 1, -12},
                                           ChainCase{"WideBottomLowCutOn", 0, 0, 25, 12},
                                           ChainCase{"NarrowTopLowCutOn", 1, 0, 1, -6},
                                           ChainCase{"NarrowBottomLowCutOff", 1, 1, 25, 6},
                                           ChainCase{"FlatLowCutOn", 0, 0, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veq
