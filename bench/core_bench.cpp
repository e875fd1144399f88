// The equalizer model alone, without a window: one band move and one bandwidth change (every
// band updated, one rebuild).
#include <benchmark/benchmark.h>

#include "core/equalizer_model.h"

namespace veq {
namespace {

void BM_MoveBand(benchmark::State& bench) {
  EqualizerModel model;
  int step = 0;
  for (auto _ : bench) {
    model.MoveBand(5, (step++ % 2 == 0) ? -3 : -2);
    benchmark::DoNotOptimize(model.EqString().data());
  }
}
BENCHMARK(BM_MoveBand);

void BM_BandWidthChange(benchmark::State& bench) {
  EqualizerModel model;
  int step = 0;
  for (auto _ : bench) {
    model.SetBandWidth(1 + (step++ % 2));
    benchmark::DoNotOptimize(model.EqString().data());
  }
}
BENCHMARK(BM_BandWidthChange)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace veq

BENCHMARK_MAIN();
