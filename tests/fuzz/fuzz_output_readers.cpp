// Fuzzes the readers of the render's console output (time reports as the output grows,
// progress, the reason of a failure, the last line) and of the probe's duration line.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "jobs/output_peak.h"
#include "jobs/output_readers.h"
#include "jobs/render_job.h"
#include "jobs/time_report_reader.h"

namespace {

using veq::fuzz::Require;

bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

bool HasWordTime(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  return lower.find("time") != std::string::npos;
}

void CheckTimeOfDay(std::string_view text) {
  const auto seconds = veq::ParseTimeOfDay(text);
  if (!seconds) return;
  Require(*seconds >= 0 && *seconds <= 86399, "a time of day lies within one day");
  Require(text.size() <= 8, "a time of day has at most eight characters");
  const auto colons = std::count(text.begin(), text.end(), ':');
  Require(colons == 1 || colons == 2, "a time of day is h:m or h:m:s");
  Require(
      std::all_of(text.begin(), text.end(),
                  [](char c) { return c == ':' || std::isdigit(static_cast<unsigned char>(c)); }),
      "a time of day holds digits and colons");
  if (colons == 1) Require(*seconds % 60 == 0, "h:m gives whole minutes");
  char canonical[16];
  std::snprintf(canonical, sizeof canonical, "%02d:%02d:%02d", *seconds / 3600, *seconds / 60 % 60,
                *seconds % 60);
  Require(veq::ParseTimeOfDay(canonical) == seconds, "hh:mm:ss of the result reads back");
}

void CheckDuration(std::string_view chunk) {
  const auto duration = veq::ReadDuration(chunk);
  Require(duration.has_value() == (chunk.find("Duration:") != std::string_view::npos),
          "a duration is read exactly when the marker is there");
  if (!duration || duration->empty()) return;
  Require(AllDigits(*duration), "a duration is digits only");
  Require(duration->size() == 1 || duration->front() != '0', "a duration has no leading zero");
  Require(duration->size() <= 5 && std::stoi(*duration) <= 86399, "a duration is within a day");
}

void CheckTimeReport(std::string_view chunk) {
  const auto report = veq::ReadTimeReport(chunk);
  if (!HasWordTime(chunk)) Require(!report, "no report without the word");
  if (!report) return;
  Require(!report->empty() && report->size() <= 8, "a report has one to eight characters");
  Require(chunk.find(*report) != std::string_view::npos, "a report is taken from the chunk");
}

void CheckProgress(std::string_view chunk, int oldValue, int maximum) {
  const auto progress = veq::ReadProgress(chunk, oldValue, maximum);
  const auto report = veq::ReadTimeReport(chunk);
  Require(progress.has_value() == report.has_value(), "progress comes with a time report");
  if (!progress) return;
  Require(progress->seconds == veq::ParseTimeOfDay(*report), "progress seconds read the report");
  const std::string& percent = progress->percent;
  const std::size_t point = percent.find('.');
  Require(point != std::string::npos && point >= 2 && point + 3 == percent.size() &&
              AllDigits(std::string_view(percent).substr(0, point)) &&
              AllDigits(std::string_view(percent).substr(point + 1)),
          "the percentage reads 00.00");
  Require(std::stod(percent) <= 100, "the bar's value never passes its limit");
  Require(progress->label == "Progress: " + percent + "% Completed",
          "the label holds the percentage");
}

// The render's output read in pieces as the runner delivers it, then its end (an empty
// chunk).
void CheckTimeReportReader(std::string_view outputs, std::size_t piece) {
  veq::TimeReportReader reader;
  for (std::size_t at = 0;; at += piece) {
    const bool ended = at >= outputs.size();
    const std::string_view chunk = ended ? std::string_view() : outputs.substr(at, piece);
    const auto report = reader.Read(chunk);
    if (report) {
      Require(report->size() >= 4 && report->size() <= 13, "a report is the word and up to 9");
      Require(HasWordTime(report->substr(0, 4)), "a report starts with its word");
      Require(outputs.find(*report) != std::string_view::npos, "a report comes from the output");
      Require(report->size() == 13 || ended, "only the end of the output cuts a report short");
    }
    if (ended) break;
  }
}

// Where the word "time" starts in the output, in any letter case.
std::vector<std::size_t> WordPositions(std::string_view outputs) {
  std::vector<std::size_t> positions;
  for (std::size_t at = 0; at + 4 <= outputs.size(); ++at) {
    if (HasWordTime(outputs.substr(at, 4))) positions.push_back(at);
  }
  return positions;
}

// The output cut anywhere: the reports come in the order of the output, and the last one is
// the output's last report however the output was cut, unless a word starts inside another
// report (which ffmpeg's "time=hh:mm:ss" never gives).
void CheckTimeReportSplits(std::string_view outputs, std::vector<std::size_t> cuts) {
  cuts.push_back(outputs.size());
  std::sort(cuts.begin(), cuts.end());
  veq::TimeReportReader reader;
  std::optional<std::string> last;
  std::size_t from = 0, lastAt = 0;
  for (std::size_t i = 0; i <= cuts.size(); ++i) {
    const bool ended = i == cuts.size();
    if (!ended && cuts[i] == from) continue;
    const std::size_t to = ended ? from : cuts[i];
    const std::optional<std::string> report = reader.Read(outputs.substr(from, to - from));
    if (report) {
      // The report's place: the first of its text at or after the previous one's.
      const std::size_t at = outputs.find(*report, last ? lastAt + 1 : 0);
      Require(at != std::string_view::npos && at + report->size() <= to,
              "a report has arrived whole, after the one before it");
      last = report;
      lastAt = at;
    }
    from = to;
  }
  const std::vector<std::size_t> words = WordPositions(outputs);
  if (words.empty()) {
    Require(!last, "no report without the word");
    return;
  }
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (words[i] - words[i - 1] < 13) return;
  }
  Require(last == std::string(outputs.substr(words.back(), 13)),
          "the last report does not depend on where the output was cut");
}

// Why a failed render failed: a signal, or a line of the tool's output that is no progress
// report, or the exit status; always something, on one line.
void CheckFailureReason(std::string_view outputs, std::optional<int> status) {
  const std::string reason = veq::RenderFailureReason(status, outputs);
  Require(!reason.empty() && reason.find_first_of("\r\n") == std::string::npos,
          "a reason is one line of text");
  if (status && *status > 128 && *status <= 192) {
    Require(reason == "ffmpeg was stopped by signal " + std::to_string(*status - 128),
            "a signal is the reason");
    return;
  }
  const std::string fallback = status ? "ffmpeg ended with status " + std::to_string(*status)
                                      : std::string("ffmpeg ended early");
  // A last line that is a progress report tells nothing; the exit status does.
  const std::string lastLine = veq::LastOutputLine(outputs);
  const auto time = veq::ReadTimeReport(lastLine);
  if (time && veq::ParseTimeOfDay(*time)) {
    Require(reason == fallback, "a progress report is no reason");
  }
  if (reason != fallback) {
    Require(outputs.find(reason) != std::string_view::npos, "a reason comes from the output");
  }
}

void CheckLastLine(std::string_view outputs) {
  const std::string line = veq::LastOutputLine(outputs);
  // The result is the last line that holds more than blanks, with trailing blanks taken off,
  // passing over the peak measurement's lines, which come after the tool's own last words.
  std::string_view rest = outputs;
  std::string_view expected;
  while (true) {
    const std::size_t lastKept = rest.find_last_not_of("\r\n ");
    if (lastKept == std::string_view::npos) break;
    const std::string_view trimmed = rest.substr(0, lastKept + 1);
    const std::size_t lineEnd = trimmed.find_last_of("\r\n");
    const std::size_t start = lineEnd == std::string_view::npos ? 0 : lineEnd + 1;
    const std::string_view candidate = trimmed.substr(start);
    if (!veq::IsOutputPeakLine(candidate)) {
      expected = candidate;
      break;
    }
    rest = rest.substr(0, start);
  }
  Require(line == expected, "the last non-empty line other than the peak's is returned");
  Require(!veq::IsOutputPeakLine(line), "a peak line is never the last line");
}

// The samples the measurement counted: a whole number the output holds after the key.
void CheckMeasuredSamples(std::string_view outputs) {
  const std::optional<long long> samples = veq::ReadMeasuredSamples(outputs);
  if (!samples) return;
  Require(*samples >= 0, "a count is never negative");
  Require(outputs.find(std::to_string(*samples)) != std::string_view::npos,
          "the count is one the output gives");
  Require(veq::RenderedNoAudio(outputs) == (*samples == 0), "no sample is no audio");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view whole(reinterpret_cast<const char*>(data), size);
  CheckTimeOfDay(whole);
  CheckDuration(whole);
  CheckTimeReport(whole);
  CheckLastLine(whole);
  CheckMeasuredSamples(whole);
  for (std::size_t piece : {1, 7, 256}) CheckTimeReportReader(whole, piece);

  // The progress bar's limit and value come from the end of the input; the bar keeps
  // its value between 0 and its limit.
  FuzzedDataProvider provider(data, size);
  const int maximum = provider.ConsumeIntegralInRange<int>(0, std::numeric_limits<int>::max());
  const int oldValue = provider.ConsumeIntegralInRange<int>(0, maximum);
  std::vector<std::size_t> cuts(provider.ConsumeIntegralInRange(0, 16));
  for (std::size_t& cut : cuts) cut = provider.ConsumeIntegralInRange<std::size_t>(0, size);
  CheckTimeReportSplits(whole, cuts);
  CheckFailureReason(whole, provider.ConsumeBool()
                                ? std::nullopt
                                : std::optional<int>(provider.ConsumeIntegralInRange(-1, 300)));
  const std::string chunk = provider.ConsumeRemainingBytesAsString();
  CheckProgress(chunk, oldValue, maximum);
  return 0;
}
