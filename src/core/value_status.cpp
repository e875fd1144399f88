#include "core/value_status.h"

#include <utility>

namespace veq {

void ValueStatus::SetReadout(std::string text) {
  readout_ = std::move(text);
  note_.reset();
}

void ValueStatus::SetWarning(std::optional<StatusMessage> warning) {
  if (warning) warning->failure = true;
  warning_ = std::move(warning);
}

void ValueStatus::ShowNote(StatusMessage note) {
  note_ = std::move(note);
}

ValueStatus::Shown ValueStatus::Current() const {
  if (note_) return {Kind::kNote, *note_};
  if (warning_) return {Kind::kWarning, *warning_};
  return {Kind::kReadout, {readout_, {}, false}};
}

}  // namespace veq
