#pragma once

#include <optional>
#include <string>

namespace veq::test {

// The peak a finished render reports, read back from its text.
struct ReportedPeak {
  double db = 0;  // -infinity for "-inf"
  bool clipped = false;
};

// The peak of the render window's text after a success: "Progress: 100% Completed, peak -0.4
// dBFS" or "Progress: 100% Completed, clipped: peak +3.1 dBFS". Nothing for any other text.
std::optional<ReportedPeak> CompletedPeak(const std::string& caption);

// The peak at the end of one command-line result line: "done: OUT (peak -0.4 dBFS)".
std::optional<ReportedPeak> ResultLinePeak(const std::string& line);

// Result lines with each well-formed peak note taken off, to compare the rest:
// "done: OUT (peak -0.4 dBFS)" gives "done: OUT", "done: OUT (peak -0.4 dBFS; 8K band left
// out at 16000Hz)" gives "done: OUT (8K band left out at 16000Hz)".
std::string WithoutPeaks(const std::string& lines);

}  // namespace veq::test
