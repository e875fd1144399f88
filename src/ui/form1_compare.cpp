// The main window's listening comparisons: the bypass and the loudness-matched compare. Both
// change only what the preview's player is handed, through the same live commands as a
// change of the settings.
#include "core/loudness_match.h"
#include "core/status_texts.h"
#include "ui/form1.h"

namespace veq {

PreviewValues Form1::PreviewValuesNow() const {
  const PreviewCompare mode = bypassed_       ? PreviewCompare::kBypassed
                              : levelMatched_ ? PreviewCompare::kLevelMatched
                                              : PreviewCompare::kOff;
  return PreviewValuesFor(model_.CurrentChain(), model_.MasterGain(), mode, OutputSampleRate());
}

std::string Form1::StatusNoteText() const {
  const ValueStatus::Shown shown = model_.ValueStatusShown();
  return shown.kind == ValueStatus::Kind::kNote ? shown.message.text : std::string();
}

void Form1::ToggleCompare(bool& mode) {
  mode = !mode;
  FollowPreview();
  model_.ClearNote();
  ShowCompareNote();
}

void Form1::ToggleBypass() {
  ToggleCompare(bypassed_);
}

void Form1::EndBypass() {
  if (!bypassed_) return;
  bypassed_ = false;
  model_.ClearNote();  // "Bypassed: hearing the source" no longer holds
}

void Form1::ToggleLevelMatch() {
  ToggleCompare(levelMatched_);
}

void Form1::ShowCompareNote() {
  if (bypassed_) {
    ShowStatusNote({kBypassedStatusText,
                    "Every band at 0 and the volume at 100 %: the source as it is. Press B "
                    "again, or change a setting, to hear the settings."});
  } else if (levelMatched_) {
    const PreviewValues values = PreviewValuesNow();
    ShowStatusNote({LevelMatchedStatusText(values.correctionDb.value_or(0)),
                    "The preview's volume is corrected by the settings' loudness change for "
                    "pink noise, so a boost is not heard as better only for being louder. The "
                    "render and the EQ string are as set. Press L to hear the settings as "
                    "they are."});
  }
}

}  // namespace veq
