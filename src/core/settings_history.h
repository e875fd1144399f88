#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "core/control_positions.h"
#include "core/eq_chain.h"

namespace veq {

// One step of the undo history: where the controls stood, and the chain the EQ string was built
// from then (each band's gain text, "0" for a band never moved and "-0" for one moved back to 0,
// and the low cut it held), so that going back gives the EQ string of that moment byte for byte.
// Nothing was built before the first change.
struct SettingsSnapshot {
  ControlPositions controls;
  std::optional<EqChain> built;
};

bool SameControls(const ControlPositions& a, const ControlPositions& b);

// The settings as they stood after each settled change, oldest first, and where the user is
// in them. A change that leaves every control where it was (only a gain text written anew) is
// no step: it refreshes the step it belongs to. A new step after an undo drops the steps that
// could have been redone. The oldest steps go once there are more than the limit.
class SettingsHistory {
 public:
  static constexpr std::size_t kDefaultSteps = 200;

  explicit SettingsHistory(std::size_t steps = kDefaultSteps) : steps_(steps) {}

  // The settings from which the history starts; forgets every step.
  void Start(const SettingsSnapshot& now);
  // The settings after a change has settled. True when it made a new step.
  bool Record(const SettingsSnapshot& now);
  // The settings to go back (or forward) to, which become the current step; nothing when
  // there is no step that way.
  std::optional<SettingsSnapshot> Undo();
  std::optional<SettingsSnapshot> Redo();

  std::size_t UndoSteps() const { return current_; }
  std::size_t RedoSteps() const { return states_.empty() ? 0 : states_.size() - 1 - current_; }
  const SettingsSnapshot* Current() const;

 private:
  std::size_t steps_;
  std::vector<SettingsSnapshot> states_;
  std::size_t current_ = 0;
};

}  // namespace veq
