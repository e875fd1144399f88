#include "support/result_texts.h"

#include <cmath>
#include <regex>

namespace veq::test {

namespace {

// "peak -0.4 dBFS", "clipped: peak +3.1 dBFS", "peak -inf dBFS": one decimal, the sign shown.
const std::string kPeak = R"((clipped: peak \+|peak -)(\d+\.\d|inf) dBFS)";

ReportedPeak ReadPeak(const std::smatch& match) {
  ReportedPeak peak;
  peak.clipped = match[1] == "clipped: peak +";
  const double size = match[2] == "inf" ? INFINITY : std::stod(match[2]);
  peak.db = peak.clipped ? size : -size;
  return peak;
}

}  // namespace

std::optional<ReportedPeak> CompletedPeak(const std::string& caption) {
  static const std::regex pattern("Progress: 100% Completed, " + kPeak);
  std::smatch match;
  if (!std::regex_match(caption, match, pattern)) return std::nullopt;
  return ReadPeak(match);
}

std::optional<ReportedPeak> ResultLinePeak(const std::string& line) {
  static const std::regex pattern("done: .* \\(" + kPeak + "(; [^)]*)?\\)\r?");
  std::smatch match;
  if (!std::regex_match(line, match, pattern)) return std::nullopt;
  return ReadPeak(match);
}

std::string WithoutPeaks(const std::string& lines) {
  // The peak stands first in the brackets; other notes may follow it after "; ".
  static const std::regex alone(" \\(" + kPeak + "\\)(\r?\n)");
  static const std::regex first(" \\(" + kPeak + "; ");
  return std::regex_replace(std::regex_replace(lines, alone, "$3"), first, " (");
}

}  // namespace veq::test
