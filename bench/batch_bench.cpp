// How much faster a command-line batch runs with one render per processor than one at a time:
// 32 sources of 60 s each rendered by the built program with --jobs 1 and with --jobs set to
// the processor count, alternated round by round (and which goes first changes each round) so
// that a change in the machine's load reaches both alike. The figure is the median of the
// rounds' ratios of wall time; the processor count stands beside it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench_tools.h"
#include "cli/batch_runner.h"

namespace veq::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSources = 32;
constexpr int kSourceSeconds = 60;

// A program folder with one shaped preset, and the sources, in a temporary folder.
class BatchFolder {
 public:
  BatchFolder() {
    char pattern[] = "/tmp/veq-batch-XXXXXX";
    if (mkdtemp(pattern) != nullptr) root_ = pattern;
  }
  ~BatchFolder() {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }
  BatchFolder(const BatchFolder&) = delete;
  BatchFolder& operator=(const BatchFolder&) = delete;

  // The sources share one file's data through hard links: the renders still read and decode
  // 32 files, without 32 copies on the disk.
  bool Prepare() {
    if (root_.empty()) return false;
    std::ofstream(root_ / "AppPresets.ini")
        << "[Preset#1]\nFrequency=3:2:1:0:0:0:0:-2:0:0:0:0:0:4:0:0:0:0:0:0:0:0:0:0:0:0:0:0:"
           "-1:-2:-3:-4:LowCut=0:Range=0:BandWidth=002:AudioGain=80\n";
    const fs::path first = root_ / "source00.wav";
    if (RunQuietly({"ffmpeg", "-hide_banner", "-nostdin", "-y", "-f", "lavfi", "-i",
                    "anoisesrc=color=pink:amplitude=0.25:sample_rate=44100", "-ac", "2", "-t",
                    std::to_string(kSourceSeconds), first.string()}) != 0) {
      return false;
    }
    sources_.push_back(first.string());
    for (int i = 1; i < kSources; ++i) {
      const fs::path link = root_ / ("source" + std::to_string(100 + i).substr(1) + ".wav");
      std::error_code ec;
      fs::create_hard_link(first, link, ec);
      if (ec) return false;
      sources_.push_back(link.string());
    }
    return true;
  }

  // One batch into a fresh folder: its wall time, or nothing when a file was not rendered.
  std::optional<double> Render(int jobs) {
    const fs::path out = root_ / "out";
    std::error_code ec;
    fs::remove_all(out, ec);
    fs::create_directory(out);
    std::vector<std::string> items = {VELTRANO_EQ_EXECUTABLE, "--render", "1"};
    items.insert(items.end(), sources_.begin(), sources_.end());
    items.insert(items.end(), {"--out", out.string(), "--jobs", std::to_string(jobs)});
    const Clock::time_point start = Clock::now();
    const int status = RunQuietly(items, {"VELTRANO_PROGRAM_FOLDER=" + root_.string()});
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (status != 0) return std::nullopt;
    return seconds;
  }

 private:
  fs::path root_;
  std::vector<std::string> sources_;
};

void BM_BatchSpeedUp(benchmark::State& state) {
  const int rounds = static_cast<int>(state.range(0));
  const int processors = ProcessorCount();
  BatchFolder folder;
  if (!folder.Prepare()) {
    state.SkipWithError("the sources could not be made");
    return;
  }
  std::vector<double> one, all, ratios;
  for (auto _ : state) {
    for (int round = 0; round < rounds; ++round) {
      std::optional<double> single, parallel;
      if (round % 2 == 0) {
        single = folder.Render(1);
        parallel = folder.Render(processors);
      } else {
        parallel = folder.Render(processors);
        single = folder.Render(1);
      }
      if (!single || !parallel) {
        state.SkipWithError("a batch did not render every source");
        return;
      }
      one.push_back(*single);
      all.push_back(*parallel);
      ratios.push_back(*single / *parallel);
    }
    state.SetIterationTime(Median(all));
  }
  state.counters["ratio"] = Median(ratios);
  state.counters["one_at_a_time_s"] = Median(one);
  state.counters["all_at_once_s"] = Median(all);
  state.counters["processors"] = processors;
  state.counters["rounds"] = rounds;
}

BENCHMARK(BM_BatchSpeedUp)->Arg(3)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace veq::bench
BENCHMARK_MAIN();
