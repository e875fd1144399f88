// How fast the live preview follows a slider, in the real window offscreen during a preview:
// from the band slider's change (the handler that sends the command runs inside setValue) to
// the command on its way and to the player's acknowledgement, with the real ffplay on SDL's
// dummy drivers; and to the changed sound in the player's output, with the stand-in player
// of the tests, which streams the same items through ffmpeg at real time and records what it
// plays. ffplay takes commands only as it filters sound, which it does in bursts, once per
// call of its audio output for more sound (2048 samples, 46 ms at 44.1 kHz).
//
// The changes come one at a time at irregular moments, so they fall anywhere within the
// player's audio frames; each sample waits for its own answer, reading as nothing else does
// (the window's event pass is held meanwhile). The figures are the medians of the samples.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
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
#include "platform/file_dialog.h"
#include "program_session.h"
#include "ui/app_state.h"
#include "ui/form1.h"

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
  form.Command1(2).click();  // returns when the player has ended
  return figures;
}

// The band at 0 or +12 db, in turn.
int NextBandValue(const Form1& form) {
  return form.Slider1(kBand1k).value() == 0 ? -12 : 0;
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
      form.Slider1(kBand1k).setValue(NextBandValue(form));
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

// The newest frames of the stand-in's recording (raw stereo floats) as they arrive.
class Recording {
 public:
  explicit Recording(fs::path folder) : folder_(std::move(folder)) {}

  // The RMS level in dB of each whole block of 64 frames written since the last call.
  std::vector<double> NewBlockLevels() {
    if (file_.empty()) {
      for (const auto& entry : fs::directory_iterator(folder_)) {
        if (entry.path().filename().string().starts_with("sound-")) file_ = entry.path();
      }
      if (file_.empty()) return {};
    }
    std::ifstream in(file_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(read_));
    std::vector<double> levels;
    constexpr int kBlockFloats = 64 * 2;
    float block[kBlockFloats];
    while (in.read(reinterpret_cast<char*>(block), sizeof block)) {
      read_ += sizeof block;
      double sum = 0;
      for (float x : block) sum += double(x) * x;
      levels.push_back(10 * std::log10(sum / kBlockFloats + 1e-30));
    }
    return levels;
  }

 private:
  const fs::path folder_;
  fs::path file_;
  std::size_t read_ = 0;
};

void BM_LiveChangeToChangedSound(benchmark::State& state) {
  ProgramSession session;
  Form1& form = session.form();
  const fs::path record = session.folder() / "record";
  fs::create_directory(record);
  fs::copy_file(TEST_PLAYER_SCRIPT, session.folder() / "ffplay");
  fs::permissions(session.folder() / "ffplay", fs::perms::owner_all);
  setenv("TEST_PLAYER_RECORD", record.c_str(), 1);
  if (!OpenSine(session)) {
    state.SkipWithError("no source");
    return;
  }
  // The sine's level: the band at 0 leaves it, at +12 db it rises 12 db; a block counts as
  // changed once it is nearer the new level than the old.
  const double flatDb = 20 * std::log10(0.125 / std::sqrt(2.0));
  Recording recording(record);
  std::vector<double> figures;
  for (auto _ : state) {
    figures = SampleDuringPreview(form, [&]() -> std::optional<double> {
      recording.NewBlockLevels();
      const int value = NextBandValue(form);
      const double targetDb = flatDb + (value == 0 ? 0 : 12);
      const Clock::time_point start = Clock::now();
      form.Slider1(kBand1k).setValue(value);
      for (;;) {
        for (double level : recording.NewBlockLevels()) {
          if (std::fabs(level - targetDb) < 6) return Milliseconds(Clock::now() - start);
        }
        if (Clock::now() - start > std::chrono::seconds(2)) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
    state.SetIterationTime(Median(figures) / 1000);
  }
  unsetenv("TEST_PLAYER_RECORD");
  if (figures.size() != kSamples) state.SkipWithError("the sound did not follow every change");
  state.counters["median_ms"] = Median(figures);
  state.counters["samples"] = static_cast<double>(figures.size());
}

BENCHMARK(BM_LiveChangeToAcknowledgement)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveChangeToChangedSound)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace veq::bench
