#include "core/target_curve.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/response_model.h"

namespace veq {
namespace {

using enum TargetFilterShape;

TEST(TargetCurveTest, GraphicCurveIsLinearInLogFrequencyAndHeldBeyondItsEnds) {
  const std::vector<GraphicEqPoint> points = {{100, 0}, {400, 6}, {1600, -2}};
  struct Case {
    double hz;
    double db;
  } const cases[] = {
      {10, 0},  {100, 0}, {200, 3},   {100 * std::pow(4, 0.25), 1.5},
      {400, 6}, {800, 2}, {1600, -2}, {20000, -2},
  };
  for (const Case& c : cases) EXPECT_NEAR(GraphicEqDb(points, c.hz), c.db, 1e-12) << c.hz;
  EXPECT_DOUBLE_EQ(GraphicEqDb({{1000, -4.5}}, 20), -4.5);
  EXPECT_DOUBLE_EQ(GraphicEqDb({{1000, -4.5}}, 20000), -4.5);
}

TEST(TargetCurveTest, PeaksAndShelvesHaveTheCookbooksGainsAtTheirTellingPoints) {
  constexpr double kRate = 48000;
  // A peak reaches its gain at its centre; a shelf its full gain on its own side, nothing on
  // the other, and half the gain (in dB) at its mid-gain point.
  EXPECT_NEAR(TargetFilterDb({Peaking, 1000, 6, 2, 0}, 1000, kRate), 6, 1e-9);
  EXPECT_NEAR(TargetFilterDb({Peaking, 1000, -9, 0, 1.5}, 1000, kRate), -9, 1e-9);
  EXPECT_NEAR(TargetFilterDb({Peaking, 1000, 6, 2, 0}, 20, kRate), 0, 0.01);
  EXPECT_NEAR(TargetFilterDb({LowShelf, 1000, 8, 0.7071, 0}, 1000, kRate), 4, 1e-9);
  EXPECT_NEAR(TargetFilterDb({LowShelf, 1000, 8, 0.7071, 0}, 10, kRate), 8, 0.01);
  EXPECT_NEAR(TargetFilterDb({LowShelf, 1000, 8, 0.7071, 0}, 23999, kRate), 0, 0.01);
  EXPECT_NEAR(TargetFilterDb({HighShelf, 4000, -5, 0.5, 0}, 4000, kRate), -2.5, 1e-9);
  EXPECT_NEAR(TargetFilterDb({HighShelf, 4000, -5, 0.5, 0}, 23999, kRate), -5, 0.01);
  EXPECT_NEAR(TargetFilterDb({HighShelf, 4000, -5, 0.5, 0}, 20, kRate), 0, 0.01);
  // A filter at or above half the rate does nothing there, nor one too wide to compute.
  EXPECT_EQ(TargetFilterDb({Peaking, 30000, 6, 1, 0}, 10000, kRate), 0);
  EXPECT_EQ(TargetFilterDb({Peaking, 23990, 6, 0, 100}, 10000, kRate), 0);
}

TEST(TargetCurveTest, APeakGivenInOctavesRunsAsTheEqualizersOwnBandOfThatWidth) {
  // Both follow the cookbook's formula for a width in octaves; the band's is ffmpeg's.
  for (const double rate : {44100.0, 96000.0}) {
    for (const double width : {1.0, 2.0, 5.0}) {
      for (const double centre : {31.5, 1000.0, 12500.0}) {
        ChainModel band;
        band.filters.push_back({0, centre, width, -7});
        const TargetFilter peak{Peaking, centre, -7, 0, width};
        for (const double hz : {20.0, 300.0, 5000.0, 15000.0}) {
          EXPECT_NEAR(TargetFilterDb(peak, hz, rate), ResponseDb(band, hz, rate), 1e-9)
              << rate << " " << width << " " << centre << " " << hz;
        }
      }
    }
  }
}

TEST(TargetCurveTest, ATargetIsTheSumOfItsStages) {
  TargetCurve target;
  target.preampDb = -6;
  target.filters.push_back({Peaking, 1000, 4, 1.41, 0});
  target.filters.push_back({HighShelf, 8000, -3, 0.7, 0});
  target.graphicEqs.push_back({{100, 2}, {1000, -2}});
  for (const double hz : {50.0, 316.0, 1000.0, 9000.0}) {
    const double expected = -6 + TargetFilterDb(target.filters[0], hz, 44100) +
                            TargetFilterDb(target.filters[1], hz, 44100) +
                            GraphicEqDb(target.graphicEqs[0], hz);
    EXPECT_NEAR(TargetDb(target, hz, 44100), expected, 1e-12) << hz;
  }
}

}  // namespace
}  // namespace veq
