// The main window's undo history: one step per settled change of the settings.
#include <QTimer>

#include "ui/form1.h"

namespace veq {
namespace {

// How often a change still under way (a drag held, the glide running) is looked at again.
constexpr int kSettleRetryMs = 40;

}  // namespace

SettingsSnapshot Form1::CurrentSnapshot() const {
  SettingsSnapshot snapshot;
  snapshot.controls = model_.Controls();
  snapshot.built = model_.BuiltChain();
  return snapshot;
}

void Form1::SettingsChanged() {
  const bool compared = bypassed_ || levelMatched_;
  if (!applyingSnapshot_) {
    const SettingsSnapshot* settled = history_.Current();
    const bool moved = !settled || !SameControls(settled->controls, CurrentSnapshot().controls);
    // What was heard or shown of the settings before is over once they change.
    if (moved) {
      EndBypass();
      HideShownTarget();
    }
  }
  // The player heard the comparison's values: it now gets what the settings give.
  if (compared) FollowPreview();
  ShowCompareNote();
  if (historyPending_) return;
  historyPending_ = true;
  QTimer::singleShot(0, this, &Form1::SettleHistory);
}

void Form1::SettleHistory() {
  // A drag is one step once it is let go, the glide one step once it has ended.
  bool underWay = model_.GlideRunning() || Slider2().isSliderDown() || Slider3().isSliderDown();
  for (const auto& column : columns_) underWay = underWay || column->Slider().isSliderDown();
  if (underWay) {
    QTimer::singleShot(kSettleRetryMs, this, &Form1::SettleHistory);
    return;
  }
  historyPending_ = false;
  history_.Record(CurrentSnapshot());
}

void Form1::HideShownTarget() {
  if (!shownTarget_) return;
  shownTarget_.reset();
  Bands().SetTarget({});
}

void Form1::UndoSettings() {
  // A change still under way is a step of its own first: a glide stops where it is.
  model_.StopGlide();
  if (historyPending_) SettleHistory();
  if (historyPending_) return;
  if (const std::optional<SettingsSnapshot> back = history_.Undo()) ApplySnapshot(*back, true);
}

void Form1::RedoSettings() {
  if (historyPending_) SettleHistory();
  if (historyPending_) return;
  if (const std::optional<SettingsSnapshot> ahead = history_.Redo()) ApplySnapshot(*ahead, true);
}

void Form1::ApplySnapshot(const SettingsSnapshot& snapshot, bool exactTexts) {
  // A step taken back or again ends the comparison and the imported target's display, as a
  // change of the user's own does.
  EndBypass();
  HideShownTarget();
  applyingSnapshot_ = true;
  // One intent of the model: the glide stops, the controls, read-outs, curve, EQ string and
  // player follow once.
  model_.RestoreSettings(snapshot.controls, exactTexts ? snapshot.built : std::nullopt);
  applyingSnapshot_ = false;
  SettingsChanged();
}

}  // namespace veq
