// How much faster a command-line batch runs with one render per processor than one at a time:
// 32 sources of 60 s each rendered by the built program with --jobs 1 and with --jobs set to
// the processor count, alternated round by round (and which goes first changes each round) so
// that a change in the machine's load reaches both alike. The figure is the median of the
// rounds' ratios of wall time; the processor count stands beside it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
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

#include "cli/batch_runner.h"

extern char** environ;

namespace veq::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSources = 32;
constexpr int kSourceSeconds = 60;

// Runs a program with an argument list and extra environment entries, no shell, its output
// on /dev/null. Its exit code, or -1.
int RunQuietly(const std::vector<std::string>& items, const std::vector<std::string>& extra = {}) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv;
  for (const std::string& item : items) argv.push_back(const_cast<char*>(item.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> variables(extra);
  for (char** entry = environ; *entry != nullptr; ++entry) variables.emplace_back(*entry);
  std::vector<char*> envp;
  for (const std::string& variable : variables) envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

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
