#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veq {

// Reads the render's "time" reports from ffmpeg's output as it grows, chunk by chunk, so
// that a report split between two reads is read whole once its time has arrived.
//
// A report is the word "time" (any letter case), the one character after it and the
// eight characters after that; it counts once they have all arrived, or with what there is
// when the output ends (the runner's last, empty chunk). Each chunk yields the latest
// report that is complete by then; the text before it is done with, and a report still
// arriving waits for the next chunk.
class TimeReportReader {
 public:
  // The latest report completed by this chunk, from its word on, to be read as one chunk
  // (ReadTimeReport, ReadProgress); nothing when none completed.
  std::optional<std::string> Read(std::string_view chunk);

 private:
  std::string pending_;  // the output not yet done with: at most a report still arriving
};

}  // namespace veq
