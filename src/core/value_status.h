#pragma once

#include <optional>
#include <string>

namespace veq {

// A text of the status strip with its long form, for the label's tool tip.
struct StatusMessage {
  std::string text;
  std::string detail;
  bool failure = false;  // shown in the warning colour

  friend bool operator==(const StatusMessage&, const StatusMessage&) = default;
};

// What Label7(7) shows. The band read-out stands there; a warning about the output takes its
// place while the warning holds; a note on what the user just did (a preset saved, a preview
// that failed) stands over both until the next change of a setting.
class ValueStatus {
 public:
  enum class Kind { kReadout, kWarning, kNote };
  struct Shown {
    Kind kind = Kind::kReadout;
    StatusMessage message;  // a warning is always a failure; a note may be shortened to fit

    friend bool operator==(const Shown&, const Shown&) = default;
  };

  explicit ValueStatus(std::string readout) : readout_(std::move(readout)) {}

  // A new read-out is a change of a setting: it ends the note.
  void SetReadout(std::string text);
  void SetWarning(std::optional<StatusMessage> warning);
  void ShowNote(StatusMessage note);
  void ClearNote() { note_.reset(); }

  const std::string& Readout() const { return readout_; }
  Shown Current() const;

 private:
  std::string readout_;
  std::optional<StatusMessage> warning_;
  std::optional<StatusMessage> note_;
};

}  // namespace veq
