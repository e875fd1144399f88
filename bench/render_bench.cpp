// What the program adds to the time ffmpeg needs: its render path (Save As, the progress window,
// ffmpeg through the runner, its output read from the event loop, the end of the job) against
// ffmpeg started directly with the same items on the same 60-second file. The two are
// alternated, and which goes first changes every round, so that a change in the machine's
// load reaches both alike; the figure is the median of the rounds' ratios. Beside it: the
// processor time ffmpeg itself used on each path (the same work should cost the same), and
// the processor time of the program's own process during its render.
//
// The program's time runs from the progress window's timer tick that starts the job to the
// end of that tick's handling (the window then shows its finished state); the second the
// window waits after loading is its design and is not counted. ffmpeg's time runs from its
// start to its exit, with its output going to /dev/null; it too starts after an idle second.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench_tools.h"
#include "core/band_table.h"
#include "core/response_model.h"
#include "jobs/output_plan.h"
#include "jobs/program_folder.h"
#include "jobs/tool_lines.h"
#include "platform/file_dialog.h"
#include "program_session.h"
#include "ui/app_state.h"
#include "ui/form1.h"
#include "ui/form2.h"
#include "ui/save_as.h"

namespace veq::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kSourceSeconds = 60;
constexpr int kProgressWindowDelayMs = 1000;

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// One render's wall time and the processor time of the ffmpeg it ran and of this process.
struct Render {
  double seconds = 0;
  double ffmpegCpu = 0;
  double ownCpu = 0;
};

// Measures the processor time around a render; the tool is reaped before it returns.
template <typename Run>
std::optional<Render> Measure(Run run) {
  const double children = CpuSeconds(RUSAGE_CHILDREN);
  const double self = CpuSeconds(RUSAGE_SELF);
  const std::optional<double> seconds = run();
  if (!seconds) return std::nullopt;
  return Render{*seconds, CpuSeconds(RUSAGE_CHILDREN) - children, CpuSeconds(RUSAGE_SELF) - self};
}

// Notes when a timer event starts being handled, until the job of the progress window runs:
// the last such event before the job is the tick of Timer1 that starts it.
class TickWatch : public QObject {
 public:
  std::optional<Clock::time_point> lastTick;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Timer && qobject_cast<QTimer*>(watched) != nullptr) {
      const AppContext& app = App();
      if (!app.form2 || !app.form2->JobRunning()) lastTick = Clock::now();
    }
    return QObject::eventFilter(watched, event);
  }
};

// One render through "Save As": returns the seconds from the job's tick to the end of its
// handling, or nothing when the window did not end with a completed render.
std::optional<double> RenderThroughProgram(Form1& form, const std::filesystem::path& output) {
  // Each path writes a new file: emptying the last round's would be counted on one side only.
  std::filesystem::remove(output);
  SetFileDialogScript([output](DialogKind, const FileDialogRequest&) {
    return std::optional<std::string>(output.string());
  });
  TickWatch watch;
  qApp->installEventFilter(&watch);
  StartSaveAs(form);
  std::optional<double> seconds;
  Form2* form2 = App().form2;
  if (form2 != nullptr) {
    bool ended = false;
    // Connected after the window's own handler, so it runs when the job's tick has been handled.
    QObject::connect(&form2->Timer1(), &QTimer::timeout, form2, [&] {
      if (watch.lastTick) seconds = Seconds(Clock::now() - *watch.lastTick);
      ended = true;
    });
    WaitFor([&] { return ended; }, 600000);
    // "Progress: 100% Completed, peak -3.2 dBFS"
    if (!form2->Label1(2).text().startsWith("Progress: 100% Completed, ")) seconds.reset();
    form2->Unload();
    WaitFor([] { return App().form2.isNull(); }, 10000);
  }
  qApp->removeEventFilter(&watch);
  SetFileDialogScript({});
  return seconds;
}

// The same render with ffmpeg started directly.
std::optional<double> RenderDirectly(const std::filesystem::path& output) {
  const AppContext& app = App();
  const ToolLine line = RenderLine(
      ProgramFolder(), app.SourceShortPath, app.state.MasterGain, app.state.BuiltChain,
      JudgedSampleRate(app.SourceSampleRate),
      PlanOutput(app.SourceProbe, app.SourceShortPath, output.string()).options, output.string());
  std::filesystem::remove(output);
  // The program's render starts after the progress window's idle second; so does this one,
  // or a processor that has gone idle meanwhile would be counted against the program only.
  WaitFor([] { return false; }, kProgressWindowDelayMs);
  const Clock::time_point start = Clock::now();
  if (RunQuietly(line.items) != 0) return std::nullopt;
  return Seconds(Clock::now() - start);
}

void BM_RenderOverhead(benchmark::State& state) {
  const int rounds = static_cast<int>(state.range(0));
  ProgramSession session;
  Form1& form = session.form();
  const std::filesystem::path source = session.folder() / "source.wav";
  if (RunQuietly({"ffmpeg", "-hide_banner", "-nostdin", "-y", "-f", "lavfi", "-i",
                  "anoisesrc=color=pink:amplitude=0.25:sample_rate=44100", "-ac", "2", "-t",
                  std::to_string(kSourceSeconds), source.string()}) != 0) {
    state.SkipWithError("ffmpeg could not generate the source");
    return;
  }
  SetFileDialogScript([source](DialogKind, const FileDialogRequest&) {
    return std::optional<std::string>(source.string());
  });
  form.Command1(0).click();  // "Open Source": the path and the probed duration
  SetFileDialogScript({});
  WaitFor([&form] { return !form.Probing(); }, 30000);
  if (App().SourceDuration.empty()) {
    state.SkipWithError("the source was not probed");
    return;
  }
  // A shaped chain, built by the band sliders as the user builds it.
  for (int i = 0; i < kBandCount; ++i) form.Slider1(i).setValue((i * 7) % 13 - 6);

  const auto throughProgram = [&] {
    return Measure([&] { return RenderThroughProgram(form, session.folder() / "program.wav"); });
  };
  const auto directly = [&] {
    return Measure([&] { return RenderDirectly(session.folder() / "direct.wav"); });
  };
  std::vector<double> program, direct, ratios, cpuRatios, ownCpu;
  for (auto _ : state) {
    for (int round = 0; round < rounds; ++round) {
      std::optional<Render> a, b;
      if (round % 2 == 0) {
        a = throughProgram();
        b = directly();
      } else {
        b = directly();
        a = throughProgram();
      }
      if (!a || !b) {
        state.SkipWithError("a render did not complete");
        return;
      }
      program.push_back(a->seconds);
      direct.push_back(b->seconds);
      ratios.push_back(a->seconds / b->seconds);
      cpuRatios.push_back(a->ffmpegCpu / b->ffmpegCpu);
      ownCpu.push_back(a->ownCpu);
    }
    state.SetIterationTime(Median(program));
  }
  state.counters["ratio"] = Median(ratios);
  state.counters["program_s"] = Median(program);
  state.counters["ffmpeg_s"] = Median(direct);
  state.counters["ffmpeg_cpu_ratio"] = Median(cpuRatios);
  state.counters["own_cpu_s"] = Median(ownCpu);
  state.counters["rounds"] = rounds;
}

BENCHMARK(BM_RenderOverhead)
    ->Arg(11)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace veq::bench
