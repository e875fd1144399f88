#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace veq {

// The line a staged output file holds until ffmpeg writes it.
inline constexpr std::string_view kPlaceholderLine = "<%TEMPOutPutData%>\r\n";

// How long a render waits for ffmpeg to exit once its output has ended: its exit status tells
// whether it succeeded, and on a loaded machine the way out can take a while.
inline constexpr std::chrono::milliseconds kRenderExitWait{10000};

// A render succeeded when ffmpeg exited with status 0 and replaced the placeholder (an emptied
// file counts as the placeholder).
bool RenderSucceeded(std::optional<int> exitStatus, const std::string& outputPath);

// The last non-empty line of a tool's output, for telling the user why it failed; the lines
// of the peak measurement are passed over.
std::string LastOutputLine(std::string_view outputs);

// Why a render failed, in a few words for the window, from the tool's exit status and
// output. A signal that ended the tool is the reason; else the last line, or the one before
// ffmpeg's closing "Conversion failed!": what follows its last ": " ("out.wav: Permission
// denied" gives "Permission denied"), or the line itself. A line that is only a progress
// report says nothing; then the exit status is the reason.
std::string RenderFailureReason(std::optional<int> exitStatus, std::string_view outputs);

// The tool's words with every mention of a file it was handed by descriptor (the staged
// output, or the source, as "/proc/self/fd/N") replaced by that file's name as the user knows
// it.
std::string WithOutputName(std::string text, const std::string& stagedPath,
                           const std::string& outputName);

// One progress report of the render window, from the bar's value and upper limit
// before the chunk is applied.
struct ProgressReport {
  std::optional<int> seconds;  // the reported time, when it reads as one
  std::string label;           // "Progress: 20.00% Completed"
  std::string percent;         // "20.00"
};

// Nothing when the chunk holds no "time" report.
std::optional<ProgressReport> ReadProgress(std::string_view chunk, int oldValue, int maximum);

}  // namespace veq
