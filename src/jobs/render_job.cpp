#include "jobs/render_job.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "jobs/output_peak.h"
#include "jobs/output_readers.h"

namespace veq {

namespace {

// Whether the file still holds nothing but the placeholder line.
bool HoldsOnlyPlaceholder(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  char buf[64];
  in.read(buf, sizeof buf);
  const std::string_view head(buf, static_cast<size_t>(in.gcount()));
  // An empty file is what a tool leaves that emptied it and then wrote nothing.
  return head.empty() || head == kPlaceholderLine;
}

}  // namespace

bool RenderSucceeded(std::optional<int> exitStatus, const std::string& outputPath) {
  if (!exitStatus || *exitStatus != 0) return false;
  if (outputPath.empty()) return false;
  std::ifstream in(outputPath, std::ios::binary);
  return in.good() && !HoldsOnlyPlaceholder(outputPath);
}

std::string LastOutputLine(std::string_view outputs) {
  size_t end = outputs.size();
  while (end > 0) {
    while (end > 0 &&
           (outputs[end - 1] == '\n' || outputs[end - 1] == '\r' || outputs[end - 1] == ' ')) {
      --end;
    }
    if (end == 0) break;
    size_t start = outputs.find_last_of("\r\n", end - 1);
    start = start == std::string_view::npos ? 0 : start + 1;
    std::string_view line = outputs.substr(start, end - start);
    // The peak measurement reports after the tool's own last words.
    if (!line.empty() && !IsOutputPeakLine(line)) return std::string(line);
    end = start;
  }
  return {};
}

std::string RenderFailureReason(std::optional<int> exitStatus, std::string_view outputs) {
  // The runner gives 128 and the signal's number for a tool that a signal ended.
  constexpr int kSignalled = 128, kLastSignal = 64;
  if (exitStatus && *exitStatus > kSignalled && *exitStatus <= kSignalled + kLastSignal) {
    return "ffmpeg was stopped by signal " + std::to_string(*exitStatus - kSignalled);
  }
  std::string line = LastOutputLine(outputs);
  const auto isProgress = [](const std::string& text) {
    const std::optional<std::string> time = ReadTimeReport(text);
    return time && ParseTimeOfDay(*time);
  };
  const auto endedWithStatus = [&exitStatus] {
    return exitStatus ? "ffmpeg ended with status " + std::to_string(*exitStatus)
                      : std::string("ffmpeg ended early");
  };
  // A progress report says nothing of what went wrong; the exit status does.
  if (isProgress(line)) return endedWithStatus();
  // The lines before ffmpeg's closing words say what went wrong.
  const auto lineBefore = [&outputs](const std::string& last) {
    return LastOutputLine(outputs.substr(0, outputs.rfind(last)));
  };
  // ffmpeg follows a stream it cannot map with a hint ("To ignore this, add a trailing '?' to
  // the map."), which says nothing of the source.
  if (line == "Conversion failed!" || line.rfind("To ignore this, ", 0) == 0) {
    line = lineBefore(line);
  }
  if (line.empty() || isProgress(line)) return endedWithStatus();
  constexpr std::string_view kCatchAll = ": Invalid argument";
  if (line.size() > kCatchAll.size() &&
      line.compare(line.size() - kCatchAll.size(), kCatchAll.size(), kCatchAll) == 0) {
    // "[NULL @ 0x55...] Unable to find a suitable output format for 'out.xyz'"
    const std::string before = lineBefore(line);
    const size_t context = before.find("] ");
    if (!before.empty() && before.front() == '[' && context != std::string::npos &&
        context + 2 < before.size()) {
      return before.substr(context + 2);
    }
  }
  const size_t colon = line.rfind(": ");
  if (colon == std::string::npos || colon + 2 == line.size()) return line;
  return line.substr(colon + 2);
}

bool RenderedNoAudio(std::string_view outputs) {
  return ReadMeasuredSamples(outputs) == 0;
}

std::optional<RenderedLength> ShortRender(std::string_view outputs, const ProbeFacts& probe) {
  constexpr double kFramesCouldExplain = 0.25;
  const std::optional<long long> samples = ReadMeasuredSamples(outputs);
  const int rate = probe.audioStreams.empty() ? 0 : probe.audioStreams.front().sampleRate;
  if (!samples || rate <= 0 || !probe.durationSeconds || probe.durationEstimated) {
    return std::nullopt;
  }
  RenderedLength length{static_cast<double>(*samples) / rate, *probe.durationSeconds};
  if (length.announced - length.seconds <= kFramesCouldExplain) return std::nullopt;
  return length;
}

std::string DescribeSeconds(double seconds) {
  // Hundredths, rounded once, so that 59.999 reads "1:00.00" and never "0:60.00".
  const long long hundredths = std::llround(std::max(seconds, 0.0) * 100);
  const long long whole = hundredths / 100;
  const int fraction = static_cast<int>(hundredths % 100);
  char text[48];
  if (whole < 60) {
    std::snprintf(text, sizeof text, "%lld.%02d s", whole, fraction);
  } else if (whole < 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld.%02d", whole / 60, whole % 60, fraction);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%02d", whole / 3600, whole / 60 % 60,
                  whole % 60, fraction);
  }
  return text;
}

std::string DescribeShortRender(const RenderedLength& length) {
  return DescribeSeconds(length.seconds) + " of " + DescribeSeconds(length.announced) +
         " rendered: the source is cut short";
}

std::string WithOutputName(std::string text, const std::string& stagedPath,
                           const std::string& outputName) {
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  for (std::size_t at = 0;
       !stagedPath.empty() && (at = text.find(stagedPath, at)) != std::string::npos;) {
    // "/proc/self/fd/5" is no mention of "/proc/self/fd/56".
    const std::size_t end = at + stagedPath.size();
    if (end < text.size() && isDigit(text[end]) && isDigit(stagedPath.back())) {
      at = end;
      continue;
    }
    text.replace(at, stagedPath.size(), outputName);
    at += outputName.size();
  }
  return text;
}

std::optional<ProgressReport> ReadProgress(std::string_view chunk, int oldValue, int maximum) {
  const auto time = ReadTimeReport(chunk);
  if (!time) return std::nullopt;
  ProgressReport report;
  report.seconds = ParseTimeOfDay(*time);
  // The percentage comes from the bar before this report is applied, so it trails
  // the tool by one update.
  report.percent = FormatProgressPercent(oldValue / (maximum / 100.0));
  report.label = "Progress: " + report.percent + "% Completed";
  return report;
}

}  // namespace veq
