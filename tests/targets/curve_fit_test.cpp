#include "core/curve_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/target_reader.h"
#include "support/level_free_distance.h"

namespace veq {
namespace {

// A target that is the chain of `controls` itself, point by point at every frequency the fit
// is judged at.
TargetCurve TargetOf(const ControlPositions& controls, int rate) {
  const ChainModel chain = ModelControls(controls);
  std::vector<GraphicEqPoint> points;
  for (const double hz : FitFrequencies(rate)) points.push_back({hz, ResponseDb(chain, hz, rate)});
  TargetCurve target;
  target.graphicEqs.push_back(points);
  return target;
}

using test::Distance;

// How far the controls' chain lies from the target with the mean level aside, worked out here
// on 96 points an octave, twice as fine as the fit's own.
Distance DistanceOf(const ControlPositions& controls, const TargetCurve& target, int rate,
                    double topHz) {
  const ChainModel chain = ModelControls(controls);
  std::vector<double> differences;
  for (double hz = 20; hz <= topHz; hz *= std::exp2(1.0 / 96)) {
    differences.push_back(ResponseDb(chain, hz, rate) - TargetDb(target, hz, rate));
  }
  return test::LevelFreeDistance(differences);
}

std::array<int, kBandCount> Pattern(double amplitude, double step, double phase) {
  std::array<int, kBandCount> bands{};
  for (int i = 0; i < kBandCount; ++i) {
    bands[i] = static_cast<int>(std::lround(amplitude * std::sin(i * step + phase)));
  }
  return bands;
}

void ExpectWithinTheControls(const ControlPositions& controls, const FitOptions& options) {
  for (const int position : controls.bands) {
    EXPECT_LE(std::abs(position), BandLimit(options.rangeMode));
  }
  EXPECT_GE(controls.bandWidth, 1);
  EXPECT_LE(controls.bandWidth, 254);
  EXPECT_GE(controls.gainSlider, 1);
  EXPECT_LE(controls.gainSlider, 10);
  EXPECT_EQ(controls.rangeMode, options.rangeMode);
  EXPECT_EQ(controls.lowCutMode, options.lowCutMode);
}

TEST(CurveFitTest, ASettingTheControlsCanReachComesBack) {
  struct Case {
    std::array<int, kBandCount> bands;
    int bandWidth, gainSlider, rangeMode, lowCutMode, rate;
  } const cases[] = {
      {Pattern(6.4, 0.4, 0), 1, 5, 0, 1, 44100},
      {Pattern(9.4, 0.25, 1), 2, 3, 0, 0, 48000},
      {Pattern(5.4, 0.55, 2), 1, 7, 1, 1, 44100},
      {Pattern(4.4, 0.3, 3), 2, 2, 1, 0, 96000},
      {Pattern(8.4, 0.45, 4), 1, 9, 0, 1, 192000},
      // Bands from 8 kHz up do not run at this rate.
      {Pattern(7.4, 0.35, 5), 1, 4, 0, 1, 16000},
  };
  for (const Case& c : cases) {
    ControlPositions setting;
    setting.bands = c.bands;
    setting.bandWidth = c.bandWidth;
    setting.gainSlider = c.gainSlider;
    setting.rangeMode = c.rangeMode;
    setting.lowCutMode = c.lowCutMode;
    if (c.lowCutMode == 0) setting.bands[0] = setting.bands[1] = setting.bands[2] = 0;
    const FitOptions options{c.rangeMode, c.lowCutMode, c.rate};
    const CurveFit fit = FitTarget(TargetOf(setting, c.rate), options);
    SCOPED_TRACE("width " + std::to_string(c.bandWidth) + " at " + std::to_string(c.rate));
    EXPECT_LE(fit.error.largestDb, 0.1) << DescribeFitError(fit.error);
    const Distance distance =
        DistanceOf(fit.controls, TargetOf(setting, c.rate), c.rate, FitHighestHz(c.rate));
    EXPECT_LE(distance.largest, 0.1);
    // The level is the gain slider's alone.
    EXPECT_EQ(fit.controls.gainSlider, c.gainSlider);
    ExpectWithinTheControls(fit.controls, options);
    // Bands that do nothing (under the low cut, or above the rate) stay at 0.
    const ChainModel chain = ModelControls(fit.controls);
    for (int i = 0; i < kBandCount; ++i) {
      const bool runs = std::any_of(chain.filters.begin(), chain.filters.end(), [&](auto& f) {
        return f.band == i && FateAt(f, c.rate) == FilterFate::Applied;
      });
      if (!runs) {
        EXPECT_EQ(fit.controls.bands[i], 0) << "band " << i;
      }
    }
  }
}

std::string ReadCurveFile(const std::string& name) {
  std::ifstream in(std::filesystem::path(VELTRANO_CURVES_FOLDER) / name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Corrections in the form of AutoEq's results, written for the tests (see the comment at the
// head of each GraphicEQ file): the goal is an RMS error of at most 0.5 dB and a largest of
// at most 1.5 dB from 20 Hz to 16 kHz, the mean level aside.
TEST(CurveFitTest, HeadphoneCorrectionsAreFittedWithinTheGoal) {
  for (const char* name :
       {"open_back_GraphicEQ.txt", "closed_back_GraphicEQ.txt", "iem_GraphicEQ.txt",
        "planar_GraphicEQ.txt", "over_ear_ParametricEQ.txt", "earbud_FixedBandEQ.txt"}) {
    const TargetRead read = ReadTarget(ReadCurveFile(name));
    ASSERT_TRUE(read.target) << name;
    for (const int rate : {44100, 48000}) {
      const FitOptions options{0, 1, rate};
      const CurveFit fit = FitTarget(*read.target, options);
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(rate));
      EXPECT_LE(fit.error.rmsDb, 0.5) << DescribeFitError(fit.error);
      EXPECT_LE(fit.error.largestDb, 1.5) << DescribeFitError(fit.error);
      const Distance distance = DistanceOf(fit.controls, *read.target, rate, 16000);
      EXPECT_LE(distance.rms, 0.5);
      EXPECT_LE(distance.largest, 1.5);
      ExpectWithinTheControls(fit.controls, options);
    }
  }
}

TEST(CurveFitTest, LowAndHighRatesFitWhatTheyCanRun) {
  const TargetRead read = ReadTarget(ReadCurveFile("closed_back_GraphicEQ.txt"));
  ASSERT_TRUE(read.target);
  for (const int rate : {16000, 22050, 96000, 192000}) {
    const FitOptions options{0, 1, rate};
    const CurveFit fit = FitTarget(*read.target, options);
    SCOPED_TRACE(rate);
    // Judged up to 16 kHz, or 45 % of a lower rate.
    EXPECT_DOUBLE_EQ(FitHighestHz(rate), std::min(16000.0, 0.45 * rate));
    const Distance distance = DistanceOf(fit.controls, *read.target, rate, FitHighestHz(rate));
    EXPECT_LE(distance.rms, 0.5);
    EXPECT_LE(distance.largest, 1.5);
    ExpectWithinTheControls(fit.controls, options);
  }
}

TEST(CurveFitTest, ATargetBeyondTheControlsGetsTheirLimits) {
  TargetCurve steep;
  steep.preampDb = 40;  // far above the gain slider's +6 dB
  steep.filters.push_back({TargetFilterShape::Peaking, 1000, 30, 1, 0});
  steep.filters.push_back({TargetFilterShape::Peaking, 6000, -30, 1, 0});
  for (const int rangeMode : {0, 1}) {
    const FitOptions options{rangeMode, 1, 44100};
    const CurveFit fit = FitTarget(steep, options);
    ExpectWithinTheControls(fit.controls, options);
    EXPECT_EQ(fit.controls.gainSlider, 10);
    // The peak and the dip are pushed to the range's ends.
    EXPECT_EQ(*std::min_element(fit.controls.bands.begin(), fit.controls.bands.end()),
              -BandLimit(rangeMode));
    EXPECT_EQ(*std::max_element(fit.controls.bands.begin(), fit.controls.bands.end()),
              BandLimit(rangeMode));
  }
  TargetCurve quiet;
  quiet.preampDb = -40;
  quiet.graphicEqs.push_back({{20, 0}});
  EXPECT_EQ(FitTarget(quiet, {}).controls.gainSlider, 1);
}

}  // namespace
}  // namespace veq
