// How fast the live preview follows a slider, in the real window offscreen during a preview
// with the real ffplay: from the band slider's key press (its handlers, which send the
// command, run inside the key's event) to the command on its way and to the player's
// acknowledgement (SDL's dummy drivers), and to the changed sound handed to the sound card,
// as SDL's disk audio driver writes it (SDL_AUDIODRIVER=disk: it takes the sound at the pace
// a card would). And what the player's processor time costs with the chain, against ffplay
// playing the same file with no filter at all.
//
// The changes come one at a time at irregular moments, so they fall anywhere within the
// player's audio frames; each sample waits for its own answer, reading as nothing else does
// (the window's event pass is held meanwhile). The figures are the medians of the samples.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_tools.h"
#include "jobs/child_process.h"
#include "jobs/live_preview.h"
#include "jobs/tool_lines.h"
#include "platform/file_dialog.h"
#include "program_session.h"
#include "ui/app_state.h"
#include "ui/form1.h"
#include "ui/player_window.h"

extern char** environ;

namespace veq::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSamples = 41;
constexpr int kRate = 44100;
constexpr int kBand1k = 18;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Opens a stereo 1 kHz sine of a minute through "Open Source".
bool OpenSine(const ProgramSession& session) {
  const fs::path source = session.folder() / "sine.wav";
  if (RunQuietly({"ffmpeg", "-hide_banner", "-nostdin", "-y", "-f", "lavfi", "-i",
                  "sine=frequency=1000:sample_rate=44100", "-ac", "2", "-t", "60",
                  source.string()}) != 0) {
    return false;
  }
  SetFileDialogScript([source](DialogKind, const FileDialogRequest&) {
    return std::optional<std::string>(source.string());
  });
  session.form().Command1(0).click();
  SetFileDialogScript({});
  WaitFor([&session] { return !session.form().Probing(); }, 30000);
  return !App().SourceDuration.empty();
}

// Runs a preview; once the player plays, `sample` is called kSamples times at irregular
// moments from the window's event pass and returns one figure in ms (nothing: give up).
// The preview ends after the last sample.
std::vector<double> SampleDuringPreview(Form1& form,
                                        const std::function<std::optional<double>()>& sample) {
  std::vector<double> figures;
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pause(20, 120);
  Clock::time_point next = Clock::now();
  bool done = false;
  QTimer driver;
  driver.setInterval(1);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    if (done || !form.PreviewLink() || form.PreviewPosition().value_or(0) < 0.5) return;
    if (Clock::now() < next) return;
    const std::optional<double> figure = sample();
    if (figure) figures.push_back(*figure);
    if (!figure || figures.size() == kSamples) {
      done = true;
      StopAllRunningCommands();
      return;
    }
    next = Clock::now() + std::chrono::milliseconds(pause(random));
  });
  driver.start();
  form.Command1(2).click();
  WaitFor([&form] { return !form.PreviewPlaying(); }, 600000);
  return figures;
}

// The band's key: to its top (+12 db) or its bottom (-12 db), in turn; the value it gives.
int PressBandKey(Form1& form) {
  QSlider& slider = form.Slider1(kBand1k);
  const bool toTop = slider.value() != -12;
  QTest::keyClick(&slider, toTop ? Qt::Key_Home : Qt::Key_End);
  return toTop ? -12 : 12;
}

void BM_LiveChangeToAcknowledgement(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ProgramSession session;
  Form1& form = session.form();
  if (!OpenSine(session)) {
    state.SkipWithError("no source");
    return;
  }
  std::vector<double> figures;
  std::vector<double> handled;  // the slider's change handled, the command on its way
  for (auto _ : state) {
    figures = SampleDuringPreview(form, [&]() -> std::optional<double> {
      LivePreview& link = *form.PreviewLink();
      link.ReadReplies();
      const int answered = link.RepliesRead();
      const Clock::time_point start = Clock::now();
      PressBandKey(form);
      handled.push_back(Milliseconds(Clock::now() - start));
      while (link.RepliesRead() == answered) {
        if (Clock::now() - start > std::chrono::seconds(2)) return std::nullopt;
        link.ReadReplies();
      }
      return Milliseconds(Clock::now() - start);
    });
    state.SetIterationTime(Median(figures) / 1000);
  }
  if (figures.size() != kSamples) state.SkipWithError("the player did not answer every change");
  state.counters["median_ms"] = Median(figures);
  state.counters["sent_median_ms"] = Median(handled);
  state.counters["samples"] = static_cast<double>(figures.size());
}

// The newest frames of the sound the player hands to the card (16-bit stereo, as SDL's disk
// driver writes it) as they arrive.
class HeardFile {
 public:
  explicit HeardFile(fs::path file) : file_(std::move(file)) {}

  // The RMS level in dB of each whole block of 64 frames written since the last call.
  std::vector<double> NewBlockLevels() {
    std::ifstream in(file_, std::ios::binary);
    if (!in) return {};
    in.seekg(static_cast<std::streamoff>(read_));
    std::vector<double> levels;
    constexpr int kBlockSamples = 64 * 2;
    std::int16_t block[kBlockSamples];
    while (in.read(reinterpret_cast<char*>(block), sizeof block)) {
      read_ += sizeof block;
      double sum = 0;
      for (std::int16_t x : block) sum += (x / 32768.0) * (x / 32768.0);
      levels.push_back(10 * std::log10(sum / kBlockSamples + 1e-30));
    }
    return levels;
  }

 private:
  const fs::path file_;
  std::size_t read_ = 0;
};

void BM_LiveKeyPressToHeardSound(benchmark::State& state) {
  ProgramSession session;
  Form1& form = session.form();
  const fs::path heard = session.folder() / "heard.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", heard.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (!OpenSine(session)) {
    state.SkipWithError("no source");
    return;
  }
  // The sine's level: the band at +12 db raises it 12 db, at -12 db lowers it 12 db; a
  // block counts as changed once it is within 6 db of the new level.
  const double flatDb = 20 * std::log10(0.125 / std::sqrt(2.0));
  HeardFile file(heard);
  std::vector<double> figures;
  for (auto _ : state) {
    figures = SampleDuringPreview(form, [&]() -> std::optional<double> {
      file.NewBlockLevels();
      const Clock::time_point start = Clock::now();
      const double targetDb = flatDb + (PressBandKey(form) == -12 ? 12 : -12);
      for (;;) {
        for (double level : file.NewBlockLevels()) {
          if (std::fabs(level - targetDb) < 6) return Milliseconds(Clock::now() - start);
        }
        if (Clock::now() - start > std::chrono::seconds(2)) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
    state.SetIterationTime(Median(figures) / 1000);
  }
  unsetenv("SDL_DISKAUDIOFILE");
  if (figures.size() != kSamples) state.SkipWithError("the sound did not follow every change");
  state.counters["median_ms"] = Median(figures);
  state.counters["samples"] = static_cast<double>(figures.size());
}

// Runs a player to its end; the processor time it took (user and system), in seconds.
std::optional<double> PlayerCpuSeconds(const std::vector<std::string>& items) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv;
  for (const std::string& item : items) argv.push_back(const_cast<char*>(item.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return std::nullopt;
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// ffplay on 8 s of a stereo sine: the program's preview line (its window, one filter thread,
// the live filters, the 32 bands set), the same line with ffplay's own filter threading (as
// the line was before), and ffplay with no filter. Alternated over 5 rounds, the order
// turning every round.
void BM_PlayerCpuWithTheChain(benchmark::State& state) {
  const TempProgramFolder folder;
  const fs::path source = folder.path() / "sine.wav";
  if (RunQuietly({"ffmpeg", "-hide_banner", "-nostdin", "-y", "-f", "lavfi", "-i",
                  "sine=frequency=1000:sample_rate=44100", "-ac", "2", "-t", "8",
                  source.string()}) != 0) {
    state.SkipWithError("no source");
    return;
  }
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", (folder.path() / "heard.raw").c_str(), 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  // Every band at its own gain, from -3 to 3 dB.
  EqChain chain;
  for (int band = 0; band < kBandCount; ++band) {
    const int gain = band % 7 - 3;
    chain.bands[band] = {-gain, gain != 0};
  }
  const std::unique_ptr<LivePreview> live = LivePreview::Create();
  PreviewExtras extras;
  if (live) {
    extras.leadingFilters = live->LeadingFilters();
    extras.leadingFilterCount = LivePreview::kLeadingFilterCount;
  }
  extras.windowOptions = PlayerWindowOptions(QRect(0, 400, 1170, kPlayerStripHeight),
                                             PlayerWindowTitle(source.string()));
  ToolLine line =
      PreviewLine(folder.path().string(), source.string(), MakeToolItem(chain, 1.0, 44100), extras);
  std::vector<std::string> program = line.items;
  program.insert(program.end() - 4, "-autoexit");  // before -i: it ends at the source's end
  std::vector<std::string> threaded = program;
  const auto threads = std::find(threaded.begin(), threaded.end(), "-filter_threads");
  threaded.erase(threads, threads + 2);
  std::vector<std::string> plain = program;
  plain.erase(plain.end() - 2, plain.end());  // no -af item

  std::vector<double> ratios;
  std::vector<double> threadedRatios;
  std::vector<double> plainCpu;
  for (auto _ : state) {
    for (int round = 0; round < 5; ++round) {
      std::optional<double> withChain, withThreads, without;
      if (round % 2 == 0) {
        without = PlayerCpuSeconds(plain);
        withChain = PlayerCpuSeconds(program);
        withThreads = PlayerCpuSeconds(threaded);
      } else {
        withThreads = PlayerCpuSeconds(threaded);
        withChain = PlayerCpuSeconds(program);
        without = PlayerCpuSeconds(plain);
      }
      if (!withChain || !withThreads || !without || *without <= 0) {
        state.SkipWithError("ffplay did not play");
        return;
      }
      ratios.push_back(*withChain / *without);
      threadedRatios.push_back(*withThreads / *without);
      plainCpu.push_back(*without);
    }
    state.SetIterationTime(Median(ratios));
  }
  unsetenv("SDL_DISKAUDIOFILE");
  state.counters["ratio"] = Median(ratios);
  state.counters["threaded_ratio"] = Median(threadedRatios);
  state.counters["plain_cpu_percent"] = Median(plainCpu) / 8 * 100;
}

BENCHMARK(BM_LiveChangeToAcknowledgement)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveKeyPressToHeardSound)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayerCpuWithTheChain)->Iterations(1)->UseManualTime();

}  // namespace
}  // namespace veq::bench
