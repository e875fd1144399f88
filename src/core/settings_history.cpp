#include "core/settings_history.h"

namespace veq {

bool SameControls(const ControlPositions& a, const ControlPositions& b) {
  return a.bands == b.bands && a.bandWidth == b.bandWidth && a.gainSlider == b.gainSlider &&
         a.rangeMode == b.rangeMode && a.lowCutMode == b.lowCutMode;
}

void SettingsHistory::Start(const SettingsSnapshot& now) {
  states_.assign(1, now);
  current_ = 0;
}

bool SettingsHistory::Record(const SettingsSnapshot& now) {
  if (states_.empty()) {
    Start(now);
    return false;
  }
  if (SameControls(states_[current_].controls, now.controls)) {
    states_[current_] = now;
    return false;
  }
  states_.resize(current_ + 1);
  states_.push_back(now);
  if (states_.size() > steps_ + 1) states_.erase(states_.begin());
  current_ = states_.size() - 1;
  return true;
}

std::optional<SettingsSnapshot> SettingsHistory::Undo() {
  if (current_ == 0 || states_.empty()) return std::nullopt;
  return states_[--current_];
}

std::optional<SettingsSnapshot> SettingsHistory::Redo() {
  if (RedoSteps() == 0) return std::nullopt;
  return states_[++current_];
}

const SettingsSnapshot* SettingsHistory::Current() const {
  return states_.empty() ? nullptr : &states_[current_];
}

}  // namespace veq
