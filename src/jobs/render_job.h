#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "jobs/probe_reader.h"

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
// ffmpeg's closing "Conversion failed!" or its hint after a stream map it could not follow:
// what follows its last ": " ("out.wav: Permission
// denied" gives "Permission denied"), or the line itself. ffmpeg ends a refusal of its options
// with the catch-all "<file>: Invalid argument"; the message of the line before it is then the
// reason ("Unable to find a suitable output format for 'out.xyz'"). A line that is only a
// progress report says nothing; then the exit status is the reason.
std::string RenderFailureReason(std::optional<int> exitStatus, std::string_view outputs);

// A finished render that holds no audio: the measurement counted no sample (a source whose
// header promises sound but that holds no frame of it).
bool RenderedNoAudio(std::string_view outputs);

// How much of the source a finished render holds, against the duration the source announced.
struct RenderedLength {
  double seconds = 0;    // rendered: the samples the measurement counted, at the source's rate
  double announced = 0;  // the duration in the source's header
};

// The render's length when it falls short of the duration the source announces, by more than
// the frames of a codec could explain (a quarter of a second): a source cut short, or damaged
// part of the way. Nothing when it holds it all, or when one of them is unknown (no sample
// rate, no count, a duration the probe only estimated from the bit rate).
std::optional<RenderedLength> ShortRender(std::string_view outputs, const ProbeFacts& probe);

// A length to the hundredth of a second: "1.78 s", "3:45.20", "1:02:03.40".
std::string DescribeSeconds(double seconds);

// "1.78 s of 3.03 s rendered: the source is cut short"
std::string DescribeShortRender(const RenderedLength& length);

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
