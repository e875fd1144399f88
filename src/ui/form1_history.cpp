// The main window's undo history: one step per settled change of the settings.
#include <QTimer>

#include "core/eq_string_builder.h"
#include "ui/app_state.h"
#include "ui/form1.h"

namespace veq {
namespace {

// How often a change still under way (a drag held, the glide running) is looked at again.
constexpr int kSettleRetryMs = 40;

}  // namespace

SettingsSnapshot Form1::CurrentSnapshot() const {
  const EqualizerState& state = App().state;
  SettingsSnapshot snapshot;
  for (const auto& [band, slider] : slider1_) {
    if (band >= 0 && band < kBandCount) snapshot.controls.bands[band] = slider->value();
  }
  snapshot.controls.bandWidth = Slider3().value();
  snapshot.controls.gainSlider = Slider2().value();
  snapshot.controls.rangeMode = state.RangeMode;
  snapshot.controls.lowCutMode = state.LowCutMode;
  snapshot.bandGains = state.BandGain;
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
  bool underWay = Timer3().IsEnabled() || Slider2().isSliderDown() || Slider3().isSliderDown();
  for (const auto& [band, slider] : slider1_) underWay = underWay || slider->isSliderDown();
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
  curveDirty_ = true;
  Picture1(0).update();
}

void Form1::UndoSettings() {
  // A change still under way is a step of its own first: a glide stops where it is.
  Timer3().SetEnabled(false);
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
  EqualizerState& state = App().state;
  const ControlPositions& to = snapshot.controls;
  // The glide would go on flattening what is put back.
  Timer3().SetEnabled(false);
  // A step taken back or again ends the comparison and the imported target's display, as a
  // change of the user's own does.
  EndBypass();
  HideShownTarget();
  applyingSnapshot_ = true;
  // Each control set raises the same events as the user's own change: a range option first
  // (it takes every band to 0 under its limits), then the low cut, so that the bands' rebuilds
  // hold it, then the sliders.
  if (to.rangeMode != state.RangeMode) {
    OptionButton& option = Option2(to.rangeMode);
    option.isChecked() ? Option2_Click(to.rangeMode) : option.setChecked(true);
  }
  if (to.lowCutMode != state.LowCutMode) {
    OptionButton& option = Option3(to.lowCutMode);
    option.isChecked() ? Option3_Click(to.lowCutMode) : option.setChecked(true);
  }
  Slider3().setValue(to.bandWidth);
  Slider2().setValue(to.gainSlider);
  for (const auto& [band, slider] : slider1_) {
    if (band >= 0 && band < kBandCount) slider->setValue(to.bands[band]);
  }
  // A band that was never moved reads "0" where one moved back reads "-0", and a low cut
  // shows in the EQ string from its next rebuild: the EQ string of that moment is rebuilt
  // when the moves did not give it.
  if (exactTexts) {
    EqualizerState then = state;
    then.BandGain = snapshot.bandGains;
    if (then.BandGain != state.BandGain || AssembleEqString(then) != state.EqString) {
      state.BandGain = snapshot.bandGains;
      BuildEqString(state, *this);
    }
  }
  applyingSnapshot_ = false;
  SettingsChanged();
}

}  // namespace veq
