/*
 * Checks the way from a chain of filters to the points of its drawn curve. Columns tie x positions
 * to frequencies, CurveSamples picks the positions to evaluate, PrepareChainMagnitude readies the
 * chain for a sample rate, and ResponseCurve joins these into runs on a dB scale. A run is either
 * inside the scale or clipped and held at an edge, and neighbouring runs share the point where the
 * curve crosses. Expected heights come from ResponseDb and YForDb or are worked out by hand, with
 * y growing downwards.
 */
#include "ui/response_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace veq {
namespace {

const CurveScale kScale{20, 140, 12};  // centre 80, 5 pixels a dB

ChainModel OneFilter(double frequencyHz, double gainDb, double masterGain = 1) {
  ChainModel chain;
  chain.filters.push_back({0, frequencyHz, 1, gainDb});
  chain.masterGain = masterGain;
  return chain;
}

TEST(CurveAxisTest, FrequencyIsLogLinearBetweenColumnsAndCarriedOnBeyondThem) {
  const std::vector<CurveColumn> columns = {{10, 100}, {20, 1000}, {40, 2000}};
  struct Case {
    double x, hz;
  };
  const Case cases[] = {
      {10, 100},  // at a column, its frequency
      {20, 1000},
      {40, 2000},                     //
      {15, std::sqrt(100.0 * 1000)},  // half way: the geometric mean
      {30, std::sqrt(1000.0 * 2000)},
      {0, 10},     // the first pair's decade per 10 pixels, carried on
      {60, 4000},  // the last pair's octave per 20 pixels
  };
  // The tolerance is relative, since an absolute one would be far stricter at 4000 Hz than at 10
  // Hz.
  for (const Case& c : cases) EXPECT_NEAR(FrequencyAtX(columns, c.x), c.hz, c.hz * 1e-12) << c.x;
}

TEST(CurveAxisTest, DbIsLinearFromTheBottomToTheTopOfTheScale) {
  EXPECT_DOUBLE_EQ(YForDb(kScale, 12), 20);
  EXPECT_DOUBLE_EQ(YForDb(kScale, -12), 140);
  EXPECT_DOUBLE_EQ(YForDb(kScale, 0), 80);
  EXPECT_DOUBLE_EQ(YForDb(kScale, 3), 65);
  EXPECT_DOUBLE_EQ(YForDb(kScale, 24), -40);  // not limited
  // With 6 dB each way the same 120 pixels give 10 a dB, so 3 dB lies 30 above the centre of 80.
  EXPECT_DOUBLE_EQ(YForDb({20, 140, 6}, 3), 50);
}

TEST(ResponseCurveTest, FollowsTheResponseOnePointPerPixel) {
  const std::vector<CurveColumn> columns = {{0, 100}, {100, 10000}};
  const ChainModel chain = OneFilter(1000, 6);
  const ChainMagnitude magnitude = PrepareChainMagnitude(chain, 44100);
  // The rate goes in twice and has to be the same: the magnitude is computed for it, and the
  // samples end below half of it.
  const auto runs = ResponseCurve(magnitude, CurveSamples(columns, 0, 100, 44100), kScale);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_FALSE(runs[0].clipped);
  ASSERT_EQ(runs[0].points.size(), 101u);
  for (const CurvePoint& p : runs[0].points) {
    const double db = ResponseDb(chain, FrequencyAtX(columns, p.x), 44100);
    EXPECT_NEAR(p.y, YForDb(kScale, db), 1e-9) << p.x;
  }
  // The columns span two decades in 100 pixels, so x 50 is the geometric mean of 100 and 10000,
  // and a peaking filter reaches its full gain at its own frequency.
  EXPECT_NEAR(runs[0].points[50].y, YForDb(kScale, 6), 1e-9) << "the peak at 1 kHz";
}

TEST(ResponseCurveTest, HoldsTheCurveAtTheEdgeWhereTheResponseLeavesTheScale) {
  const std::vector<CurveColumn> columns = {{0, 100}, {100, 10000}};
  struct Case {
    const char* name;
    double gainDb;
    double edgeY;
  };
  // A gain of 12 dB on a 6 dB scale leaves it on one side of 1 kHz and returns on the other, which
  // makes three runs: inside, held at the edge, inside.
  const Case cases[] = {{"boost", 12, kScale.topY}, {"cut", -12, kScale.bottomY}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CurveScale narrow{20, 140, 6};
    const ChainModel chain = OneFilter(1000, c.gainDb);
    const auto runs = ResponseCurve(PrepareChainMagnitude(chain, 44100),
                                    CurveSamples(columns, 0, 100, 44100), narrow);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_FALSE(runs[0].clipped);
    EXPECT_TRUE(runs[1].clipped);
    EXPECT_FALSE(runs[2].clipped);
    for (const CurvePoint& p : runs[1].points) EXPECT_DOUBLE_EQ(p.y, c.edgeY) << p.x;
    // The runs meet where the response crosses the edge.
    for (int i : {0, 1}) {
      // Both runs carry the crossing point, so the drawn line has no gap where the clipped flag
      // changes.
      const CurvePoint& end = runs[i].points.back();
      const CurvePoint& start = runs[i + 1].points.front();
      EXPECT_EQ(end.x, start.x);
      EXPECT_DOUBLE_EQ(end.y, c.edgeY);
      EXPECT_DOUBLE_EQ(start.y, c.edgeY);
      EXPECT_NE(end.x, std::round(end.x)) << "between two pixels";
      // The crossing only has to lie near the place where the response itself passes 6 dB, hence
      // the wide tolerance.
      EXPECT_NEAR(std::fabs(ResponseDb(chain, FrequencyAtX(columns, end.x), 44100)), 6, 0.3);
    }
  }
}

TEST(ResponseCurveTest, AJumpAcrossTheWholeScaleCrossesBothEdges) {
  // Three pixels far apart in frequency: flat, a strong boost, a strong cut.
  const std::vector<CurveColumn> columns = {{0, 10}, {2, 20000}};
  ChainModel chain;
  // Pixel 1 lies at sqrt(10 * 20000), about 447 Hz, so the boost sits on the middle pixel and the
  // cut on the last.
  chain.filters.push_back({0, 447, 1, 12});
  chain.filters.push_back({1, 20000, 1, -12});
  const auto runs = ResponseCurve(PrepareChainMagnitude(chain, 44100),
                                  CurveSamples(columns, 0, 2, 44100), {20, 140, 6});
  // The curve starts inside, is held at the top around pixel 1, passes through the scale on its
  // way down and ends held at the bottom.
  ASSERT_EQ(runs.size(), 4u);
  const bool clipped[] = {false, true, false, true};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(runs[i].clipped, clipped[i]) << i;
  ASSERT_EQ(runs[2].points.size(), 2u) << "inside only between the two crossings";
  EXPECT_DOUBLE_EQ(runs[2].points[0].y, 20);
  EXPECT_DOUBLE_EQ(runs[2].points[1].y, 140);
  EXPECT_LT(runs[2].points[0].x, runs[2].points[1].x);
  EXPECT_DOUBLE_EQ(runs[3].points.back().y, 140);
}

TEST(ResponseCurveTest, EndsAtNyquistAndLeavesOutWhatCannotRun) {
  const std::vector<CurveColumn> columns = {{0, 10000}, {10, 40000}};
  const auto runs = ResponseCurve(PrepareChainMagnitude(ChainModel{}, 44100),
                                  CurveSamples(columns, 0, 10, 44100), kScale);
  ASSERT_EQ(runs.size(), 1u);
  // Two octaves in 10 pixels put x 5 at 20000 Hz and x 6 at about 22974 Hz, so half the rate,
  // 22050, falls between them.
  const double lastX = runs[0].points.back().x;
  EXPECT_LT(FrequencyAtX(columns, lastX), 22050);
  EXPECT_GE(FrequencyAtX(columns, lastX + 1), 22050);
  for (const CurvePoint& p : runs[0].points) EXPECT_DOUBLE_EQ(p.y, 80) << "flat";

  // A filter too wide for 20 kHz at 44.1 kHz is left out, so its boost is not drawn.
  ChainModel tooWide;
  // If this filter counted, its 6 dB would lift the curve at 20 kHz from 80 to 50.
  tooWide.filters.push_back({31, 20000, 208, 6});
  const auto without = ResponseCurve(PrepareChainMagnitude(tooWide, 44100),
                                     CurveSamples(columns, 0, 10, 44100), kScale);
  ASSERT_EQ(without.size(), 1u);
  for (const CurvePoint& p : without[0].points) EXPECT_DOUBLE_EQ(p.y, 80) << "flat";
}

TEST(ResponseCurveTest, SilenceLiesAtTheBottomEdge) {
  const std::vector<CurveColumn> columns = {{0, 100}, {10, 1000}};
  // A master gain of 0 has no finite level in dB, so the curve is held at the bottom despite the 6
  // dB boost, as one clipped run.
  const auto runs = ResponseCurve(PrepareChainMagnitude(OneFilter(300, 6, 0), 44100),
                                  CurveSamples(columns, 0, 10, 44100), kScale);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].clipped);
  for (const CurvePoint& p : runs[0].points) EXPECT_DOUBLE_EQ(p.y, 140);
}

}  // namespace
}  // namespace veq
