#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veq {

// Seconds from 00:00:00 to a time of day written h:m:s or h:m (hours 0 to 23, minutes
// and seconds 0 to 59); nothing when the text is not such a time.
std::optional<int> ParseTimeOfDay(std::string_view text);

// The probe's duration from one chunk of ffprobe's output: nothing when the chunk has
// no "Duration:" (the duration stays as it was), empty text when what follows is not a
// time ("N/A"), else the whole seconds as digits.
std::optional<std::string> ReadDuration(std::string_view chunk);

// A "time" report in one chunk of ffmpeg's output (any letter case): the up to eight
// characters after "time" and the one character after it. Nothing when the chunk holds
// no such word or nothing follows it.
std::optional<std::string> ReadTimeReport(std::string_view chunk);

// Progress in the pattern "00.00": at least two digits before the point, two after.
std::string FormatProgressPercent(double percent);

}  // namespace veq
