// The core alone, against the fake window: one band update and one bandwidth change.
#include <benchmark/benchmark.h>

#include "core/eq_string_builder.h"
#include "core/tone_settings.h"
#include "support/fake_equalizer_window.h"

namespace veq {
namespace {

void BM_UpdateBand(benchmark::State& bench) {
  EqualizerState state;
  test::FakeEqualizerWindow window(state);
  int step = 0;
  for (auto _ : bench) {
    window.bands[5].value = (step++ % 25) - 12;
    UpdateBand(state, window, 5);
    benchmark::DoNotOptimize(state.EqString.data());
  }
}
BENCHMARK(BM_UpdateBand);

void BM_BandWidthChange(benchmark::State& bench) {
  EqualizerState state;
  test::FakeEqualizerWindow window(state);
  int step = 0;
  for (auto _ : bench) {
    window.bandWidth = 1 + (step++ % 254);
    Slider3_Change(state, window);  // 32 rebuilds
    benchmark::DoNotOptimize(state.EqString.data());
  }
}
BENCHMARK(BM_BandWidthChange)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace veq

BENCHMARK_MAIN();
