#include "core/settings_export.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/control_positions.h"
#include "core/curve_fit.h"
#include "core/target_reader.h"

namespace veq {
namespace {

ControlPositions Shaped() {
  ControlPositions controls;
  for (int i = 0; i < kBandCount; ++i) {
    controls.bands[i] = static_cast<int>(std::lround(7.4 * std::sin(0.5 * i)));
  }
  controls.bandWidth = 2;
  controls.gainSlider = 4;
  controls.lowCutMode = 0;
  return controls;
}

TEST(SettingsExportTest, ReadsBackAsTheCurveItCameFrom) {
  const ControlPositions controls = Shaped();
  const ChainModel chain = ModelControls(controls);
  for (const ExportFormat format : {ExportFormat::Apo, ExportFormat::GraphicEq}) {
    const TargetRead read = ReadTarget(ExportSettings(chain, 44100, format));
    ASSERT_TRUE(read.target) << DescribeRefusal(*read.refusal);
    EXPECT_TRUE(read.skipped.empty());
    // The configuration is the chain itself; the curve is sampled at 127 points.
    const double tolerance = format == ExportFormat::Apo ? 1e-3 : 0.3;
    for (double hz = 20; hz <= 20000; hz *= 1.05) {
      EXPECT_NEAR(TargetDb(*read.target, hz, 44100), ResponseDb(chain, hz, 44100), tolerance) << hz;
    }
    if (format == ExportFormat::Apo) {
      // And the fit finds the same controls again.
      const CurveFit fit = FitTarget(*read.target, {0, 0, 44100});
      EXPECT_LE(fit.error.largestDb, 0.1) << DescribeFitError(fit.error);
      EXPECT_EQ(fit.controls.bandWidth, controls.bandWidth);
      EXPECT_EQ(fit.controls.gainSlider, controls.gainSlider);
    }
  }
}

TEST(SettingsExportTest, ASilentChainCannotBeWritten) {
  ControlPositions controls = Shaped();
  EXPECT_EQ(ExportProblem(ModelControls(controls)), "");
  controls.gainSlider = -3;  // only inverted
  EXPECT_EQ(ExportProblem(ModelControls(controls)), "");
  controls.gainSlider = 0;
  EXPECT_EQ(ExportProblem(ModelControls(controls)), "its gain is 0, which silences it");
}

TEST(SettingsExportTest, FormatNames) {
  EXPECT_EQ(ReadExportFormat("apo"), ExportFormat::Apo);
  EXPECT_EQ(ReadExportFormat("graphiceq"), ExportFormat::GraphicEq);
  EXPECT_EQ(ReadExportFormat("easyeffects"), ExportFormat::EasyEffects);
  for (const char* name : {"", "APO", "GraphicEQ", "json", "apo "}) {
    EXPECT_FALSE(ReadExportFormat(name)) << name;
  }
}

}  // namespace
}  // namespace veq
