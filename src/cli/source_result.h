#pragma once

#include <optional>
#include <string>
#include <vector>

namespace veq {

// How the render of one source of a batch ended.
enum class SourceStatus {
  kDone,         // the output was written
  kSkipped,      // its output name was taken, and it was left alone
  kRefused,      // turned away before anything read its audio: nothing was tried or written
  kFailed,       // the probe or the render ran and gave no output
  kInterrupted,  // a signal stopped it; nothing of it is left
};

// Everything known of one source's end, for its result line and its JSON object.
struct SourceResult {
  SourceStatus status = SourceStatus::kFailed;
  std::string source;  // as given
  std::string output;  // as the user names it (the --out folder and the name); empty if none
  std::string reason;  // why it was not rendered, or what the skip says ("exists")
  std::optional<double> peakDb;            // the output's measured peak
  bool clipped = false;                    // the peak reached full scale
  std::vector<std::string> notes;          // what the output lacks of the source
  std::vector<std::string> leftOut;        // the filters not handed to ffmpeg, by name
  std::string leftOutNote;                 // the same, as the result line says it
  int sampleRate = 0;                      // the rate the chain ran at; 0 when it did not run
  std::optional<double> renderedSeconds;   // audio rendered, as the peak measurement counted it
  std::optional<double> announcedSeconds;  // the source's duration, as the probe read it
};

}  // namespace veq
