// The main window's preview: the player, its live changes and its restarts.
#include <QPointer>
#include <QScreen>
#include <charconv>
#include <chrono>

#include "core/eq_chain.h"
#include "jobs/child_process.h"
#include "jobs/program_folder.h"
#include "jobs/short_path.h"
#include "jobs/tool_lines.h"
#include "platform/output_watch.h"
#include "platform/window_focus.h"
#include "ui/app_state.h"
#include "ui/form1.h"
#include "ui/player_window.h"

namespace veq {
namespace {

// A player that ends this soon on its own, before it played or with an error, failed.
constexpr std::chrono::seconds kFailureWindow{1};
// ffplay ends at once on SIGTERM; one that hangs on its way out (its handler exits from
// within the signal) gets SIGKILL this soon, so that no restart and no exit waits on it.
constexpr std::chrono::milliseconds kPlayerStopGrace{150};
constexpr std::chrono::milliseconds kPlayerStopWait = kPlayerStopGrace + std::chrono::seconds(1);
// How long after its start the player's window may still take the keyboard, and how often
// the window takes it back meanwhile.
constexpr std::chrono::seconds kFocusWindow{2};
constexpr std::chrono::milliseconds kFocusRetry{100};
// ffplay's exit status when SIGTERM or SIGINT asked it to end; 0 when its window was closed.
constexpr int kPlayerAskedToEnd = 123;

// Seconds with two decimals, locale-free, as ffplay's -ss reads them.
std::string PositionText(double seconds) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, seconds < 0 ? 0.0 : seconds,
                                    std::chars_format::fixed, 2);
  return std::string(text, result.ptr);
}

// Why a player that ended on its own failed: its last line, or the signal that ended it
// (the last line then in the detail).
Form1::StatusNote PlayerFailure(const PlayerOutput& output, std::optional<int> status) {
  std::string reason = output.LastMessage();
  if (status && *status > 128) {
    const std::string signal = std::to_string(*status - 128);
    std::string detail = "ffplay was stopped by signal " + signal;
    if (!reason.empty()) detail += "; its last line: " + reason;
    return {"Preview failed: signal " + signal, detail, true};
  }
  if (reason.empty()) reason = "ffplay ended with status " + std::to_string(status.value_or(0));
  return {"Preview failed: " + reason, reason, true};
}

}  // namespace

void Form1::AudioPreview() {
  // The player is given what the probe reads of the source (its rate, the layout it lacks).
  if (probing_) {
    previewAfterProbe_ = true;
    return;
  }
  // One player at a time: a preview pressed while one plays has that one's player make way
  // for a new one from the start, in the same run, so nothing of the old one stays behind.
  const bool playing = preview_ != nullptr;
  if (playing) {
    StartPreviewOver();
  } else {
    objDOS.Store(std::make_shared<DOSOutputs>());
  }
  model_.RebuildForPreview();
  if (!playing) PreviewSound();
}

void Form1::StartPreviewOver() {
  PreviewRun& run = *preview_;
  run.start.clear();
  run.fresh = true;
  RestartPlayer(run, std::nullopt);
}

void Form1::RestartPlayer(PreviewRun& run, std::optional<double> at) {
  run.restart = true;
  run.restartAt = at;
  run.runner->Stop(kPlayerStopGrace);
}

void Form1::StopPreviewPlayer() {
  if (!preview_) return;
  preview_->runner->Stop(kPlayerStopGrace);
  preview_->runner->AwaitStopped(kPlayerStopWait);
}

void Form1::PreviewSound() {
  std::shared_ptr<DOSOutputs> runner = objDOS.Get();
  // The player would wait on a pipe for ever.
  if (!runner || IsOtherThanRegularFile(App().SourceShortPath)) {
    objDOS.Store(nullptr);
    return;
  }
  preview_ = std::make_unique<PreviewRun>();
  preview_->runner = runner;
  // The first player plays the EQ string just built; one that takes over plays the chain the
  // settings give by then.
  preview_->fresh = true;
  StartPlayer();
}

void Form1::EndPreview() {
  const std::shared_ptr<DOSOutputs> runner = preview_->runner;
  preview_.reset();
  // A probe that runs now holds the window's runner itself.
  if (objDOS.Get() == runner) objDOS.Store(nullptr);
}

PreviewExtras Form1::PlayerExtras(const LivePreview* live) const {
  PreviewExtras extras;
  if (live) {
    extras.leadingFilters = live->LeadingFilters();
    extras.leadingFilterCount = LivePreview::kLeadingFilterCount;
  }
  // The first audio stream the probe lists, the one ffplay picks for a file of one.
  const AppContext& app = App();
  if (!app.SourceProbe.audioStreams.empty()) {
    extras.channelLayout = app.SourceProbe.audioStreams.front().channelLayout;
  }
  return extras;
}

std::vector<std::string> Form1::PlayerWindowItems() const {
  const QRect frame = frameGeometry();
  const QRect inside = geometry();
  const QMargins decoration(inside.left() - frame.left(), inside.top() - frame.top(),
                            frame.right() - inside.right(), frame.bottom() - inside.bottom());
  const QScreen* where = screen();
  const QRect available = where ? where->availableGeometry() : QRect(0, 0, 1024, 768);
  return PlayerWindowOptions(PlacePlayerWindow(frame, decoration, available),
                             PlayerWindowTitle(App().SourceShortPath));
}

void Form1::StartPlayer() {
  PreviewRun& run = *preview_;
  const AppContext& app = App();
  const std::string player = ToolFolder(ProgramFolder(), "ffplay") + "/ffplay";
  run.live.reset();
  run.restartOnChange = playersRestartedOnChange_.contains(player);
  if (!playersWithoutLive_.contains(player) && !run.restartOnChange) {
    run.live = LivePreview::Create();
    if (!run.live) ShowLiveNote("No private address for live changes could be set up.");
  }
  PreviewExtras extras = PlayerExtras(run.live.get());
  extras.start = run.start;
  extras.windowOptions = PlayerWindowItems();
  // The first player plays the chain as just built, unless a comparison is heard.
  PreviewValues values = PreviewValuesNow();
  if (run.fresh && !bypassed_ && !levelMatched_) values.item = model_.BuiltToolItem();
  const ToolLine line = PreviewLine(ProgramFolder(), app.SourceShortPath, values.item, extras);
  run.fresh = false;
  run.item = line.items.back();
  if (run.live) run.live->PlayerStarts(MakePreviewItem(values.item, extras));
  run.output = PlayerOutput();
  run.restart = false;
  run.restartAt.reset();
  run.hadFocus = isActiveWindow();
  run.focusTakenAt = {};

  run.runner->CommandLine(line.text, line.items);
  run.began = std::chrono::steady_clock::now();
  if (!run.reader) {
    run.reader = std::make_unique<RunnerSlot>(
        [this](const std::string& chunk) { ReadPreviewOutput(*preview_, chunk); });
    run.reader->Store(run.runner);
  }
  if (!run.runner->StartCommand()) {
    PlayerEnded();
    return;
  }
  // The event loop reads the player's output as it comes. The run goes on to its end also
  // when the window goes meanwhile; the reader goes with the preview, so nothing hears it then.
  QPointer<Form1> self(this);
  const std::shared_ptr<DOSOutputs> runner = run.runner;
  WatchDescriptor(
      runner->OutputDescriptor(), [runner] { return runner->ReadOutputs(); },
      [runner, self] {
        if (self && self->preview_ && self->preview_->runner == runner) self->PlayerEnded();
      });
}

void Form1::PlayerEnded() {
  PreviewRun& run = *preview_;
  const bool quick = std::chrono::steady_clock::now() - run.began < kFailureWindow;
  const bool wasLive = run.live != nullptr;
  run.live.reset();  // the channel closes and the address goes

  if (ending_) {
    EndPreview();
    return;
  }
  if (run.restart) {
    if (run.restartAt) run.start = PositionText(*run.restartAt);
    StartPlayer();
    return;
  }
  // A started child always gives the last, empty chunk.
  const bool started = run.output.Ended();
  if (!started) {
    ShowStatusNote(
        {"Preview failed: ffplay could not be started.", "ffplay could not be started.", true});
    EndPreview();
    return;
  }
  const std::optional<int> status = run.runner->ExitStatus();
  // Closed by the user (0), or asked to end from outside; nothing to judge when the player
  // had not exited as its output ended.
  const bool endedWell = !status || *status == 0 || *status == kPlayerAskedToEnd;
  if (quick ? run.output.Played() && status.value_or(0) == 0 : endedWell) {
    EndPreview();
    return;
  }
  const std::string player = ToolFolder(ProgramFolder(), "ffplay") + "/ffplay";
  if (quick && wasLive && LivePreview::FilterRefused(run.runner->Outputs())) {
    playersWithoutLive_.insert(player);
    ShowLiveNote("This ffplay cannot take changes while it plays: its FFmpeg has no azmq filter.");
    StartPlayer();
    return;
  }
  ShowStatusNote(PlayerFailure(run.output, status));
  EndPreview();
}

void Form1::ReadPreviewOutput(PreviewRun& run, const std::string& chunk) {
  run.output.Add(chunk);
  // ffplay's window takes the keyboard as it shows, once it has begun to write its status:
  // the window takes it back while the player starts, if it had it when the player began.
  const auto now = std::chrono::steady_clock::now();
  if (run.hadFocus && run.output.StatusShown() && now - run.began < kFocusWindow &&
      now - run.focusTakenAt >= kFocusRetry && !isActiveWindow()) {
    run.focusTakenAt = now;
    TakeFocusFromPlayer();
  }
  if (!run.live) return;
  if (chunk.empty()) {
    run.live->PlayerEnded();
    return;
  }
  run.live->PlayerAt(run.output.Position());
  run.live->ReadReplies();
  if (const std::optional<std::string> refusal = run.live->TakeRefusal()) {
    ShowStatusNote({"Preview refused a change", *refusal, true});
  }
  if (!run.restart && run.live->ReplyOverdue(LivePreview::Clock::now())) {
    // Whatever keeps the answers away, the player must not go on playing a chain the window
    // no longer shows: from now on a change starts the player again where it was.
    playersRestartedOnChange_.insert(ToolFolder(ProgramFolder(), "ffplay") + "/ffplay");
    if (!restartNoteShown_) {
      restartNoteShown_ = true;
      ShowStatusNote({"Changes now restart the player",
                      "ffplay did not answer a change within half a second. From now on each "
                      "change starts it again where it was.",
                      true});
    }
    RestartPlayer(run, run.output.Position());
  }
}

void Form1::TakeFocusFromPlayer() {
  // The keys are meant for the sliders.
  if (isVisible() && !isMinimized()) TakeKeyboardFocus(*this);
}

std::optional<double> Form1::PreviewPosition() const {
  return preview_ ? preview_->output.Position() : std::nullopt;
}

void Form1::FollowPreview() {
  if (!preview_ || preview_->restart) return;
  const PreviewValues values = PreviewValuesNow();
  if (preview_->live) {
    if (preview_->live->Follow(MakePreviewItem(values.item, PlayerExtras(preview_->live.get())))) {
      return;
    }
  } else if (preview_->restartOnChange) {
    if (PreviewFilterItem(values.item, PlayerExtras(nullptr)) == preview_->item) return;
  } else {
    return;
  }
  // The chain's shape changed, or changes go by restarts: a player with the new chain takes
  // over where this one is.
  RestartPlayer(*preview_, preview_->output.Position());
}

void Form1::ShowLiveNote(const std::string& reason) {
  if (liveNoteShown_) return;
  liveNoteShown_ = true;
  ShowStatusNote(
      {"Changes need a new preview", reason + " Press Preview Audio again to hear a change."});
}

}  // namespace veq
