// What the user waits for in the main window, measured on the real widgets offscreen: one
// step of a band slider, one step of the bandwidth slider (32 rebuilds), one step of the
// bandwidth slider dragged by the mouse, one tick of the flattening glide from full scale
// (32 band changes), a click on a preset option and the start-up to the painted window.
//
// Every rebuild of the EQ string also rewrites the EQ string window's text, so that
// window exists in every measurement, hidden as the first rebuild creates it (and, in the
// "/shown" variants, open beside the main window). Each step is measured twice: the
// handlers alone, which run to completion inside setValue, and the handlers followed by
// the event pass that repaints what they changed, which is what the user sees.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
#include <fstream>

#include "core/band_table.h"
#include "platform/slider_style.h"
#include "program_session.h"
#include "ui/app_state.h"
#include "ui/form1.h"
#include "ui/form3.h"

namespace veq::bench {
namespace {

constexpr int kHidden = 0;
constexpr int kShown = 1;

enum class Repaint { kNo, kYes };

void PrepareEqWindow(const ProgramSession& session, int shown) {
  // The main window's "FFmpeg EQ String" button loads and shows it; hidden, it is as a
  // rebuild loads it.
  session.form().Command1(Form1::kShowEqString).click();
  if (shown != kShown) App().form3->hide();
  ProcessEvents();
}

const char* EqWindowLabel(int shown) {
  return shown == kShown ? "EQ string window shown" : "EQ string window hidden";
}

// A band slider moved one step back and forth, as a drag over one notch does: every call
// raises Change, which runs the band feedback, UpdateBand and the two text writes.
void BandSliderStep(benchmark::State& state, Repaint repaint) {
  ProgramSession session;
  PrepareEqWindow(session, static_cast<int>(state.range(0)));
  QSlider& slider = session.form().Slider1(5);
  int step = 0;
  for (auto _ : state) {
    slider.setValue(step++ % 2 == 0 ? -3 : -2);
    if (repaint == Repaint::kYes) ProcessEvents();
  }
  state.SetLabel(EqWindowLabel(static_cast<int>(state.range(0))));
}

void BM_BandSliderStep(benchmark::State& state) {
  BandSliderStep(state, Repaint::kNo);
}
void BM_BandSliderStepPainted(benchmark::State& state) {
  BandSliderStep(state, Repaint::kYes);
}

// The bandwidth slider moved one step: all 32 bands are updated, 32 rebuilds, 64 writes.
void BandWidthStep(benchmark::State& state, Repaint repaint) {
  ProgramSession session;
  PrepareEqWindow(session, static_cast<int>(state.range(0)));
  QSlider& slider = session.form().Slider3();
  int step = 0;
  for (auto _ : state) {
    slider.setValue(step++ % 2 == 0 ? 2 : 1);
    if (repaint == Repaint::kYes) ProcessEvents();
  }
  state.SetLabel(EqWindowLabel(static_cast<int>(state.range(0))));
}

void BM_BandWidthStep(benchmark::State& state) {
  BandWidthStep(state, Repaint::kNo);
}
void BM_BandWidthStepPainted(benchmark::State& state) {
  BandWidthStep(state, Repaint::kYes);
}

// The bandwidth slider dragged by the mouse over 30 steps: pressed on its thumb, moved a
// pixel at a time (each pixel is at least one value) and released. One iteration is one
// step: the slider's own mouse handling, the handlers it raises and the repaint.
constexpr int kDragSteps = 30;

void BM_BandWidthDragStep(benchmark::State& state) {
  ProgramSession session;
  PrepareEqWindow(session, static_cast<int>(state.range(0)));
  QSlider& slider = session.form().Slider3();
  const QPoint start = ThumbCentreAt(slider, slider.value()).toPoint();
  QTest::mousePress(&slider, Qt::LeftButton, {}, start);
  ProcessEvents();
  int dx = 0;
  int stillSteps = 0;
  for (auto _ : state) {
    const int before = slider.value();
    QTest::mouseMove(&slider, start + QPoint(++dx, 0));
    ProcessEvents();
    stillSteps += slider.value() == before;
  }
  QTest::mouseRelease(&slider, Qt::LeftButton, {}, start + QPoint(dx, 0));
  ProcessEvents();
  if (stillSteps > 0) state.SkipWithError("a step of the drag did not move the slider");
  state.SetLabel(EqWindowLabel(static_cast<int>(state.range(0))));
}

// One tick of Timer3's glide with every band at full scale: 32 sliders move one step each.
// Putting the bands back at full scale is not measured.
void GlideTick(benchmark::State& state, Repaint repaint) {
  ProgramSession session;
  PrepareEqWindow(session, static_cast<int>(state.range(0)));
  Form1& form = session.form();
  // The ticks are the benchmark's, not the timer's.
  form.StartGlide();
  form.Timer3().stop();
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < kBandCount; ++i) form.Slider1(i).setValue(i % 2 == 0 ? -12 : 12);
    // The repaint of the reset is not the tick's.
    if (repaint == Repaint::kYes) ProcessEvents();
    state.ResumeTiming();
    form.Timer3_Timer();
    if (repaint == Repaint::kYes) ProcessEvents();
  }
  state.SetLabel(EqWindowLabel(static_cast<int>(state.range(0))));
}

void BM_GlideTick(benchmark::State& state) {
  GlideTick(state, Repaint::kNo);
}
void BM_GlideTickPainted(benchmark::State& state) {
  GlideTick(state, Repaint::kYes);
}

// A click on a preset option, by the mouse, to the painted window: presets 1 and 2 in turn,
// each of which changes the range (every band back to 0), the bandwidth (every band) and every
// band's position, the most a click can do. The counter "rebuilds" is the number of EQ string
// rebuilds per click, as the equalizer counts them.
void BM_PresetClickPainted(benchmark::State& state) {
  ProgramSession session;
  std::ofstream(session.folder() / "AppPresets.ini")
      << "[Preset#1]\r\nFrequency=5:5:5:5:5:5:5:5:5:5:5:5:5:5:5:5:5:5:5:5:5:5:5:5:5:5:5:5:5:5:5:5:"
         "LowCut=1:Range=0:BandWidth=010:AudioGain=100\r\n"
         "[Preset#2]\r\nFrequency=-3:-3:-3:-3:-3:-3:-3:-3:-3:-3:-3:-3:-3:-3:-3:-3:-3:-3:-3:-3:-3:"
         "-3:-3:-3:-3:-3:-3:-3:-3:-3:-3:-3:LowCut=0:Range=1:BandWidth=020:AudioGain=140\r\n";
  PrepareEqWindow(session, static_cast<int>(state.range(0)));
  Form1& form = session.form();
  QTest::mouseClick(&form.Option1(1), Qt::LeftButton);
  ProcessEvents();
  const int rebuildsBefore = form.Model().ChainRebuilds();
  int clicks = 0;
  for (auto _ : state) {
    QTest::mouseClick(&form.Option1(clicks++ % 2 == 0 ? 2 : 1), Qt::LeftButton);
    ProcessEvents();
  }
  if (form.Slider1(31).value() != (clicks % 2 == 0 ? 5 : -3)) {
    state.SkipWithError("the clicks did not load the presets");
  }
  const int rebuilds = form.Model().ChainRebuilds() - rebuildsBefore;
  state.counters["rebuilds"] = clicks > 0 ? static_cast<double>(rebuilds) / clicks : 0;
  state.SetLabel(EqWindowLabel(static_cast<int>(state.range(0))));
}

// Counts the paints of one widget, to tell when the main window has been drawn.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

// AppMain until the main window is shown and painted for its first expose. The first
// start of the process (fonts, styles and platform loaded) is in the first repetition;
// the median is a start in a process that has started the program before.
void BM_StartUp(benchmark::State& state) {
  TempProgramFolder folder;
  for (auto _ : state) {
    PaintCounter counter;
    Form1& form = StartProgram();
    form.installEventFilter(&counter);
    QElapsedTimer clock;
    clock.start();
    while (counter.paints == 0 && clock.elapsed() < 5000) QApplication::processEvents();
    state.PauseTiming();
    if (counter.paints == 0) state.SkipWithError("the main window was never painted");
    form.removeEventFilter(&counter);
    StopProgram();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_BandSliderStep)->Arg(kHidden)->Arg(kShown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BandSliderStepPainted)->Arg(kHidden)->Arg(kShown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BandWidthStep)->Arg(kHidden)->Arg(kShown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BandWidthStepPainted)->Arg(kHidden)->Arg(kShown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BandWidthDragStep)
    ->Arg(kHidden)
    ->Arg(kShown)
    ->Iterations(kDragSteps)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GlideTick)->Arg(kHidden)->Arg(kShown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GlideTickPainted)->Arg(kHidden)->Arg(kShown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresetClickPainted)->Arg(kHidden)->Arg(kShown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace veq::bench
