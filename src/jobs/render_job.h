#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veq {

// The line a new output file holds until ffmpeg writes it.
inline constexpr std::string_view kPlaceholderLine = "<%TEMPOutPutData%>\r\n";

enum class OutputPreparation {
  Created,        // the file holds the placeholder line
  RefusedSource,  // the chosen file is the source itself: nothing was written
  CannotCreate,   // the folder does not allow it, the disk is full, ...
};

// Creates (or empties) the output file and writes the placeholder line, unless the
// output names the source file, which is never touched. When the file cannot be created,
// `failure` (if given) gets the system's reason ("Permission denied").
OutputPreparation PrepareOutputFile(const std::string& outputPath, const std::string& sourcePath,
                                    std::string* failure = nullptr);

// Whether the file still holds nothing but the placeholder line.
bool HoldsOnlyPlaceholder(const std::string& path);

// A render succeeded when ffmpeg exited with status 0 and replaced the placeholder.
bool RenderSucceeded(std::optional<int> exitStatus, const std::string& outputPath);

// The last non-empty line of a tool's output, for telling the user why it failed.
std::string LastOutputLine(std::string_view outputs);

// Why a render failed, in a few words for the window, from the tool's exit status and
// output. A signal that ended the tool is the reason; else the last line, or the one before
// ffmpeg's closing "Conversion failed!": what follows its last ": " ("out.wav: Permission
// denied" gives "Permission denied"), or the line itself. A line that is only a progress
// report says nothing; then the exit status is the reason.
std::string RenderFailureReason(std::optional<int> exitStatus, std::string_view outputs);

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
