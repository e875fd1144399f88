// Throughput of the console command runner reading a child that writes 64 MiB, with a handler
// that does nothing, the way the jobs read the tools' output. The plain read loop beside it is
// the floor the system sets for reads of 256 bytes from the same child.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "jobs/dos_outputs.h"
#include "jobs/runner_slot.h"

namespace {

constexpr long long kBytes = 64LL * 1024 * 1024;
const std::string kCommand = "/usr/bin/head -c " + std::to_string(kBytes) + " /dev/zero";

void ReportRate(benchmark::State& state) {
  state.SetBytesProcessed(state.iterations() * kBytes);
  state.counters["MB/s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * kBytes) / 1e6, benchmark::Counter::kIsRate);
}

void BM_RunnerReads64MiB(benchmark::State& state) {
  veq::RunnerSlot objDOS([](const std::string&) {});
  objDOS.Store(std::make_shared<veq::DOSOutputs>());
  const auto runner = objDOS.Get();
  runner->CommandLine(kCommand, {"/usr/bin/head", "-c", std::to_string(kBytes), "/dev/zero"});
  for (auto _ : state) {
    const std::string output = runner->ExecuteCommand();
    if (static_cast<long long>(output.size()) != kBytes) state.SkipWithError("short output");
  }
  ReportRate(state);
}
BENCHMARK(BM_RunnerReads64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainReadLoop64MiB(benchmark::State& state) {
  for (auto _ : state) {
    FILE* child = popen(kCommand.c_str(), "r");
    if (child == nullptr) {
      state.SkipWithError("popen failed");
      break;
    }
    char buffer[256];
    long long total = 0;
    for (ssize_t n; (n = read(fileno(child), buffer, sizeof buffer)) > 0;) total += n;
    pclose(child);
    if (total != kBytes) state.SkipWithError("short output");
  }
  ReportRate(state);
}
BENCHMARK(BM_PlainReadLoop64MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
