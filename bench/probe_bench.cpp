// What the command line's probe of a source costs, and whether a batch runs as fast as ffmpeg
// run directly:
// - the probe of one 30-second WAV by FFmpeg's libraries in this process against a run of
//   ffprobe read as the render reads it, alternated over 31 rounds (medians side by side); the
//   process's first probe, which loads the libraries, stands apart;
// - `veltrano-eq --render` on 64 sources of 30 s with --jobs set to the processor count
//   against `xargs -P <the same count>` running ffmpeg with the very items the program runs
//   (built by the program's own functions from the same preset and probe, and checked against
//   the items a recording ffmpeg receives from the program), alternated over 15 rounds with the
//   order changing every round; the figure is the median ratio of their wall times;
// - the start of the command line: `veltrano-eq --response 1` from its start to its end,
//   alternated with a start of `true`, the system's floor for running a program, over 31 rounds.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bench_tools.h"
#include "cli/batch_runner.h"
#include "core/response_model.h"
#include "jobs/dos_outputs.h"
#include "jobs/in_process_probe.h"
#include "jobs/output_muxer.h"
#include "jobs/output_plan.h"
#include "jobs/probe_reader.h"
#include "jobs/tool_lines.h"
#include "presets/preset_file_location.h"
#include "presets/preset_lookup.h"

namespace veq::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSources = 64;
constexpr int kSourceSeconds = 30;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A temporary folder, removed with everything in it.
class Folder {
 public:
  Folder() {
    char pattern[] = "/tmp/veq-probe-XXXXXX";
    if (mkdtemp(pattern) != nullptr) root_ = pattern;
  }
  ~Folder() {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const fs::path& path() const { return root_; }

 private:
  fs::path root_;
};

bool MakeSource(const fs::path& file) {
  return RunQuietly({"ffmpeg", "-hide_banner", "-nostdin", "-y", "-f", "lavfi", "-i",
                     "anoisesrc=color=pink:amplitude=0.25:sample_rate=44100", "-ac", "2", "-t",
                     std::to_string(kSourceSeconds), file.string()}) == 0;
}

// The probe as the render ran it before: ffprobe's output read as it arrives.
ProbeFacts RunFfprobe(const std::string& source) {
  ProbeReader reader;
  DOSOutputs runner;
  runner.SubscribeReceiveOutputs(std::make_shared<const DOSOutputs::ReceiveOutputsHandler>(
      [&reader](const std::string& chunk) { reader.Receive(chunk); }));
  const ToolLine line = ProbeLine("/nonexistent", source);
  runner.CommandLine(line.text, line.items);
  runner.ExecuteCommand();
  return reader.Facts();
}

void BM_ProbeInProcessAgainstFfprobe(benchmark::State& state) {
  const int rounds = static_cast<int>(state.range(0));
  Folder folder;
  const fs::path source = folder.path() / "source.wav";
  if (folder.path().empty() || !MakeSource(source)) {
    state.SkipWithError("the source could not be made");
    return;
  }
  std::vector<double> inProcess, ffprobe;
  double first = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    const std::optional<ProbeFacts> loaded = ProbeInProcess(source.string());
    first = SecondsSince(start);
    if (!loaded || loaded->audioStreams.empty()) {
      state.SkipWithError("FFmpeg's libraries did not read the source");
      return;
    }
    for (int round = 0; round < rounds; ++round) {
      for (int turn = 0; turn < 2; ++turn) {
        start = Clock::now();
        if ((round + turn) % 2 == 0) {
          if (ProbeInProcess(source.string())->audioStreams.empty()) {
            state.SkipWithError("the in-process probe found no audio");
            return;
          }
          inProcess.push_back(SecondsSince(start));
        } else {
          if (RunFfprobe(source.string()).audioStreams.empty()) {
            state.SkipWithError("ffprobe found no audio");
            return;
          }
          ffprobe.push_back(SecondsSince(start));
        }
      }
    }
    state.SetIterationTime(Median(inProcess));
  }
  state.counters["in_process_ms"] = Median(inProcess) * 1000;
  state.counters["ffprobe_ms"] = Median(ffprobe) * 1000;
  state.counters["first_in_process_ms"] = first * 1000;
  state.counters["rounds"] = rounds;
}

// The sources of the batch (hard links to one file's data), the program folder with the preset,
// and the ffmpeg items the program runs for each source.
class Batch {
 public:
  bool Prepare() {
    const fs::path& root = folder_.path();
    if (root.empty()) return false;
    std::ofstream(root / "AppPresets.ini")
        << "[Preset#1]\nFrequency=3:2:1:0:0:0:0:-2:0:0:0:0:0:4:0:0:0:0:0:0:0:0:0:0:0:0:0:0:"
           "-1:-2:-3:-4:LowCut=0:Range=0:BandWidth=002:AudioGain=80\n";
    fs::create_directory(root / "sources");
    const fs::path first = root / "sources" / "source00.wav";
    if (!MakeSource(first)) return false;
    sources_.push_back(first.string());
    for (int i = 1; i < kSources; ++i) {
      const fs::path link =
          root / "sources" / ("source" + std::to_string(100 + i).substr(1) + ".wav");
      std::error_code ec;
      fs::create_hard_link(first, link, ec);
      if (ec) return false;
      sources_.push_back(link.string());
    }
    return BuildLines() && LinesAreTheProgramsOwn();
  }

  // `veltrano-eq --render` of every source; its wall time, or nothing when one was not rendered.
  std::optional<double> RenderWithProgram(int jobs) {
    const fs::path out = FreshFolder("out");
    std::vector<std::string> items = {VELTRANO_EQ_EXECUTABLE, "--render", "1"};
    items.insert(items.end(), sources_.begin(), sources_.end());
    items.insert(items.end(), {"--out", out.string(), "--jobs", std::to_string(jobs)});
    const Clock::time_point start = Clock::now();
    const int status = RunQuietly(items, {"VELTRANO_PROGRAM_FOLDER=" + folder_.path().string()});
    const double seconds = SecondsSince(start);
    if (status != 0 || Count(out) != kSources) return std::nullopt;
    return seconds;
  }

  // The same ffmpeg items, `jobs` at a time, by xargs; its wall time, or nothing on a failure.
  std::optional<double> RenderWithXargs(int jobs) {
    FreshFolder("direct");
    const Clock::time_point start = Clock::now();
    const int status =
        RunQuietly({"xargs", "-0", "-a", argumentFile_.string(), "-P", std::to_string(jobs), "-n",
                    std::to_string(itemsPerLine_ - 1), ffmpeg_});
    const double seconds = SecondsSince(start);
    if (status != 0 || Count(folder_.path() / "direct") != kSources) return std::nullopt;
    return seconds;
  }

 private:
  fs::path FreshFolder(const std::string& name) const {
    const fs::path folder = folder_.path() / name;
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directory(folder);
    return folder;
  }

  static long Count(const fs::path& folder) {
    std::error_code ec;
    return std::distance(fs::directory_iterator(folder, ec), fs::directory_iterator());
  }

  // The render line of every source as the program builds it, each with its output in direct/:
  // the plan of its streams, then the muxer that the program names with -f because it hands
  // ffmpeg a descriptor (ffmpeg picks the same one by the name). Written for xargs as one list
  // of items without the tool, each item ended by a NUL.
  bool BuildLines() {
    const std::string root = folder_.path().string();
    const EqualizerState preset = SelectedPresetState(1, LocatePresetFile(root));
    argumentFile_ = folder_.path() / "items";
    std::ofstream file(argumentFile_, std::ios::binary);
    for (const std::string& source : sources_) {
      const std::optional<ProbeFacts> probed = ProbeInProcess(source);
      if (!probed || probed->audioStreams.empty()) return false;
      const std::string output = (folder_.path() / "direct" / fs::path(source).filename()).string();
      std::vector<std::string> options = PlanOutput(*probed, source, output).options;
      const std::vector<std::string> muxer = MuxerOptions(output);
      options.insert(options.end(), muxer.begin(), muxer.end());
      const ToolLine line =
          RenderLine(root, source, preset.MasterGain, preset.BuiltChain,
                     JudgedSampleRate(probed->audioStreams.front().sampleRate), options, output);
      if (ffmpeg_.empty()) {
        ffmpeg_ = line.items.front();
        itemsPerLine_ = line.items.size();
      }
      // xargs cuts the list into lines of one length.
      if (line.items.front() != ffmpeg_ || line.items.size() != itemsPerLine_) return false;
      for (std::size_t i = 1; i < line.items.size(); ++i) file << line.items[i] << '\0';
      lines_.push_back(line.items);
    }
    return static_cast<bool>(file.flush());
  }

  // A recording ffmpeg in the program folder, which the program runs in place of the real one,
  // receives for each source the items built above, but for the source and the output: the
  // program hands ffmpeg both as descriptors (/proc/self/fd/N), which the recorder marks.
  bool LinesAreTheProgramsOwn() {
    const fs::path root = folder_.path();
    const fs::path calls = root / "calls";
    fs::create_directory(calls);
    const fs::path recorder = root / "ffmpeg";
    std::ofstream(recorder) << "#!/bin/sh\nf=$(mktemp '" << calls.string()
                            << "/call.XXXXXX')\nfor a in \"$@\"; do case $a in /proc/self/fd/*) "
                               "a="
                            << kDescriptor
                            << ";; esac; printf '%s\\0' \"$a\"; done > "
                               "\"$f\"\nexec '"
                            << ffmpeg_ << "' \"$@\"\n";
    fs::permissions(recorder, fs::perms::owner_all);
    const bool rendered = RenderWithProgram(ProcessorCount()).has_value();
    fs::remove(recorder);
    if (!rendered) return false;
    std::multiset<std::vector<std::string>> recorded, built;
    for (const fs::directory_entry& call : fs::directory_iterator(calls)) {
      std::ifstream in(call.path(), std::ios::binary);
      std::vector<std::string> items = {ffmpeg_};
      for (std::string item; std::getline(in, item, '\0');) items.push_back(item);
      recorded.insert(items);
    }
    for (std::vector<std::string> line : lines_) {
      for (std::string& item : line) {
        if (std::find(sources_.begin(), sources_.end(), item) != sources_.end() ||
            fs::path(item).parent_path().filename() == "direct") {
          item = kDescriptor;
        }
      }
      built.insert(line);
    }
    return recorded == built;
  }

  static constexpr const char* kDescriptor = "DESCRIPTOR";

  Folder folder_;
  std::vector<std::string> sources_;
  std::vector<std::vector<std::string>> lines_;
  fs::path argumentFile_;
  std::string ffmpeg_;
  std::size_t itemsPerLine_ = 0;
};

void BM_BatchAgainstXargs(benchmark::State& state) {
  const int rounds = static_cast<int>(state.range(0));
  const int processors = ProcessorCount();
  Batch batch;
  if (!batch.Prepare()) {
    state.SkipWithError("the sources or the program's ffmpeg items could not be made");
    return;
  }
  std::vector<double> program, direct, ratios;
  for (auto _ : state) {
    for (int round = 0; round < rounds; ++round) {
      std::optional<double> ours, theirs;
      if (round % 2 == 0) {
        ours = batch.RenderWithProgram(processors);
        theirs = batch.RenderWithXargs(processors);
      } else {
        theirs = batch.RenderWithXargs(processors);
        ours = batch.RenderWithProgram(processors);
      }
      if (!ours || !theirs) {
        state.SkipWithError("a batch did not render every source");
        return;
      }
      program.push_back(*ours);
      direct.push_back(*theirs);
      ratios.push_back(*ours / *theirs);
    }
    state.SetIterationTime(Median(program));
  }
  state.counters["ratio"] = Median(ratios);
  state.counters["program_s"] = Median(program);
  state.counters["xargs_s"] = Median(direct);
  state.counters["processors"] = processors;
  state.counters["rounds"] = rounds;
}

void BM_CommandLineStart(benchmark::State& state) {
  const int rounds = static_cast<int>(state.range(0));
  Folder folder;
  if (folder.path().empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  std::ofstream(folder.path() / "AppPresets.ini")
      << "[Preset#1]\nFrequency=3:2:1:0:0:0:0:-2:0:0:0:0:0:4:0:0:0:0:0:0:0:0:0:0:0:0:0:0:"
         "-1:-2:-3:-4:LowCut=0:Range=0:BandWidth=002:AudioGain=80\n";
  const std::vector<std::string> environment = {"VELTRANO_PROGRAM_FOLDER=" +
                                                folder.path().string()};
  std::vector<double> program, floor;
  for (auto _ : state) {
    for (int round = 0; round < rounds; ++round) {
      for (int turn = 0; turn < 2; ++turn) {
        const Clock::time_point start = Clock::now();
        if ((round + turn) % 2 == 0) {
          if (RunQuietly({VELTRANO_EQ_EXECUTABLE, "--response", "1"}, environment) != 0) {
            state.SkipWithError("--response 1 failed");
            return;
          }
          program.push_back(SecondsSince(start));
        } else {
          if (RunQuietly({"true"}) != 0) {
            state.SkipWithError("true failed");
            return;
          }
          floor.push_back(SecondsSince(start));
        }
      }
    }
    state.SetIterationTime(Median(program));
  }
  state.counters["program_ms"] = Median(program) * 1000;
  state.counters["true_ms"] = Median(floor) * 1000;
  state.counters["rounds"] = rounds;
}

BENCHMARK(BM_CommandLineStart)
    ->Arg(31)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProbeInProcessAgainstFfprobe)
    ->Arg(31)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchAgainstXargs)
    ->Arg(15)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace veq::bench
BENCHMARK_MAIN();
