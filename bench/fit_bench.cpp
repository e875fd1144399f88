// The fit of the 32 bands to the headphone corrections the tests keep (tests/targets/data):
// the time a fit takes, and how close it comes (RMS and largest difference from 20 Hz to
// 16 kHz at 44.1 kHz, the mean level aside) as counters.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/curve_fit.h"
#include "core/target_reader.h"

namespace veq {
namespace {

void BM_FitCurve(benchmark::State& bench, const char* file) {
  std::ifstream in(std::filesystem::path(VELTRANO_CURVES_FOLDER) / file);
  std::stringstream text;
  text << in.rdbuf();
  const TargetRead read = ReadTarget(text.str());
  if (!read.target) {
    bench.SkipWithError(("cannot read " + std::string(file)).c_str());
    return;
  }
  CurveFit fit;
  for (auto _ : bench) {
    fit = FitTarget(*read.target, {});
    benchmark::DoNotOptimize(fit.controls.bands.data());
  }
  bench.counters["rms_db"] = fit.error.rmsDb;
  bench.counters["largest_db"] = fit.error.largestDb;
  bench.counters["largest_at_hz"] = fit.error.largestAtHz;
  bench.counters["bandwidth"] = fit.controls.bandWidth;
}
BENCHMARK_CAPTURE(BM_FitCurve, open_back, "open_back_GraphicEQ.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FitCurve, closed_back, "closed_back_GraphicEQ.txt")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FitCurve, iem, "iem_GraphicEQ.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FitCurve, planar, "planar_GraphicEQ.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FitCurve, over_ear, "over_ear_ParametricEQ.txt")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FitCurve, earbud, "earbud_FixedBandEQ.txt")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace veq

BENCHMARK_MAIN();
