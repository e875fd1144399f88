// The main window's preview: the player, its live changes and its restarts.
#include <charconv>
#include <chrono>

#include "core/eq_string_builder.h"
#include "jobs/child_process.h"
#include "jobs/program_folder.h"
#include "jobs/short_path.h"
#include "jobs/tool_lines.h"
#include "ui/app_state.h"
#include "ui/form1.h"

namespace veq {
namespace {

// A player that ends this soon on its own, before it played or with an error, failed.
constexpr std::chrono::seconds kFailureWindow{1};
// How long a new preview waits for the one it ends: a player that ignores SIGTERM gets
// SIGKILL after the stop grace.
constexpr std::chrono::milliseconds kPlayerStopWait =
    ChildProcess::kStopGrace + std::chrono::milliseconds(500);

// Seconds with two decimals, locale-free, as ffplay's -ss reads them.
std::string PositionText(double seconds) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, seconds < 0 ? 0.0 : seconds,
                                    std::chars_format::fixed, 2);
  return std::string(text, result.ptr);
}

// Subscribes a handler to a runner for as long as the object lives.
class RunnerReader {
 public:
  RunnerReader(DOSOutputs& runner, DOSOutputs::ReceiveOutputsHandler handler)
      : runner_(runner),
        handler_(std::make_shared<const DOSOutputs::ReceiveOutputsHandler>(std::move(handler))) {
    runner_.SubscribeReceiveOutputs(handler_);
  }
  ~RunnerReader() { runner_.UnsubscribeReceiveOutputs(handler_); }
  RunnerReader(const RunnerReader&) = delete;
  RunnerReader& operator=(const RunnerReader&) = delete;

 private:
  DOSOutputs& runner_;
  const std::shared_ptr<const DOSOutputs::ReceiveOutputsHandler> handler_;
};

}  // namespace

void Form1::AudioPreview() {
  // One player at a time: a preview started while another plays ends that one first.
  if (preview_) EndRunningPreview();
  objDOS.Store(std::make_shared<DOSOutputs>());
  probing_ = false;
  Slider2_Change();
  Slider3_Change();
  for (int i = 0; i < BandSliderCount(); ++i) UpdateBand(App().state, *this, i);
  PreviewSound();
}

void Form1::EndRunningPreview() {
  PreviewRun& running = *preview_;
  preview_ = nullptr;  // it takes no more changes
  running.superseded = true;
  running.runner->Stop();
  running.runner->AwaitStopped(kPlayerStopWait);
}

void Form1::PreviewSound() {
  std::shared_ptr<DOSOutputs> runner = objDOS.Get();
  // The player would wait on a pipe for ever, holding the window up with it.
  if (runner && !IsOtherThanRegularFile(App().SourceShortPath)) {
    PreviewRun run;
    run.runner = runner;
    std::string start;
    // The first player plays the EQ string just built; one that takes over plays the
    // chain the settings give by then.
    bool fresh = true;
    while (RunPlayer(run, start, fresh)) fresh = false;
  }
  runner.reset();
  objDOS.Store(nullptr);
}

bool Form1::RunPlayer(PreviewRun& run, std::string& start, bool fresh) {
  const AppContext& app = App();
  const std::string player = ToolFolder(ProgramFolder(), "ffplay") + "/ffplay";
  run.live.reset();
  if (!playersWithoutLive_.contains(player)) {
    run.live = LivePreview::Create();
    if (!run.live) ShowLiveNote("No private address for live changes could be set up.");
  }
  PreviewExtras extras;
  extras.start = start;
  if (run.live) extras.leadingFilters = run.live->LeadingFilters();
  const ToolLine line = PreviewLine(ProgramFolder(), app.SourceShortPath, app.state.MasterGain,
                                    fresh ? app.state.EqString : AssembleEqString(app.state),
                                    OutputSampleRate(), extras);
  if (run.live) run.live->PlayerStarts(line.items.back());
  run.output = PlayerOutput();
  run.restart = false;
  run.restartAt.reset();

  run.runner->CommandLine(line.text, line.items);
  const auto began = std::chrono::steady_clock::now();
  {
    const RunnerReader reader(
        *run.runner, [this, &run](const std::string& chunk) { ReadPreviewOutput(run, chunk); });
    preview_ = &run;
    run.runner->ExecuteCommand();
    if (preview_ == &run) preview_ = nullptr;
  }
  const bool quick = std::chrono::steady_clock::now() - began < kFailureWindow;
  const bool wasLive = run.live != nullptr;
  run.live.reset();  // the channel closes and the address goes

  if (run.superseded || ending_) return false;
  if (run.restart) {
    if (run.restartAt) start = PositionText(*run.restartAt);
    return true;
  }
  // A started child always gives the last, empty chunk.
  const bool started = run.output.Ended();
  if (started && (!quick || (run.output.Played() && run.runner->ExitStatus().value_or(0) == 0))) {
    return false;
  }
  if (started && wasLive && LivePreview::FilterRefused(run.runner->Outputs())) {
    playersWithoutLive_.insert(player);
    ShowLiveNote("This ffplay cannot take changes while it plays: its FFmpeg has no azmq filter.");
    return true;
  }
  const std::string reason = started ? run.output.LastMessage() : "ffplay could not be started.";
  if (!ending_) ShowStatusNote({"Preview failed: " + reason, reason, true});
  return false;
}

void Form1::ReadPreviewOutput(PreviewRun& run, const std::string& chunk) {
  run.output.Add(chunk);
  if (!run.live) return;
  if (chunk.empty()) {
    run.live->PlayerEnded();
    return;
  }
  run.live->ReadReplies();
  if (const std::optional<std::string> refusal = run.live->TakeRefusal()) {
    ShowStatusNote({"Preview refused a change", *refusal, true});
  }
}

std::optional<double> Form1::PreviewPosition() const {
  return preview_ ? preview_->output.Position() : std::nullopt;
}

void Form1::FollowPreview() {
  if (!preview_ || !preview_->live || preview_->restart) return;
  const EqualizerState& state = App().state;
  const std::string item = PreviewFilterItem(state.MasterGain, AssembleEqString(state),
                                             OutputSampleRate(), preview_->live->LeadingFilters());
  if (preview_->live->Follow(item)) return;
  // The chain's shape changed: a player with the new chain takes over where this one is.
  preview_->restart = true;
  preview_->restartAt = preview_->output.Position();
  preview_->runner->Stop();
}

void Form1::ShowLiveNote(const std::string& reason) {
  if (liveNoteShown_) return;
  liveNoteShown_ = true;
  ShowStatusNote(
      {"Changes need a new preview", reason + " Press Preview Audio again to hear a change."});
}

}  // namespace veq
