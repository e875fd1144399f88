#include "jobs/output_readers.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace veq {

namespace {

std::optional<int> ReadSmallNumber(std::string_view part) {
  if (part.empty() || part.size() > 2) return std::nullopt;
  int value = 0;
  for (char c : part) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::optional<int> ParseTimeOfDay(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t colon = text.find(':', start);
    parts.push_back(text.substr(start, colon == std::string_view::npos ? colon : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
  int limits[] = {23, 59, 59};
  int seconds = 0;
  int scale[] = {3600, 60, 1};
  for (size_t i = 0; i < parts.size(); ++i) {
    auto n = ReadSmallNumber(parts[i]);
    if (!n || *n > limits[i]) return std::nullopt;
    seconds += *n * scale[i];
  }
  return seconds;
}

std::optional<std::string> ReadDuration(std::string_view chunk) {
  constexpr std::string_view kMarker = "Duration:";
  const size_t at = chunk.find(kMarker);
  if (at == std::string_view::npos) return std::nullopt;
  const size_t from = at + kMarker.size() + 1;  // the blank after the word
  const std::string_view time = from < chunk.size() ? chunk.substr(from, 8) : std::string_view();
  const auto seconds = ParseTimeOfDay(time);
  return seconds ? std::to_string(*seconds) : std::string();
}

std::optional<int> ReadSampleRate(std::string_view text) {
  constexpr std::string_view kStream = "Stream #";
  constexpr std::string_view kAudio = ": Audio: ";
  constexpr std::string_view kUnit = " Hz";
  for (size_t at = text.find(kStream); at != std::string_view::npos;
       at = text.find(kStream, at + 1)) {
    const size_t end = text.find_first_of("\r\n", at);
    const std::string_view line = text.substr(at, end == std::string_view::npos ? end : end - at);
    const size_t audio = line.find(kAudio);
    if (audio == std::string_view::npos) continue;
    // The first number followed by the unit, after the codec's name and details.
    for (size_t unit = line.find(kUnit, audio); unit != std::string_view::npos;
         unit = line.find(kUnit, unit + 1)) {
      size_t from = unit;
      while (from > audio && std::isdigit(static_cast<unsigned char>(line[from - 1]))) --from;
      const std::string_view digits = line.substr(from, unit - from);
      if (digits.empty() || digits.size() > 7 || line[from - 1] != ' ') continue;
      int rate = 0;
      std::from_chars(digits.data(), digits.data() + digits.size(), rate);
      if (rate > 0) return rate;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> ReadTimeReport(std::string_view chunk) {
  for (size_t i = 0; i + 4 <= chunk.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(chunk[i])) == 't' &&
        std::tolower(static_cast<unsigned char>(chunk[i + 1])) == 'i' &&
        std::tolower(static_cast<unsigned char>(chunk[i + 2])) == 'm' &&
        std::tolower(static_cast<unsigned char>(chunk[i + 3])) == 'e') {
      const size_t from = i + 5;  // the word and the equals sign after it
      if (from >= chunk.size()) return std::nullopt;
      return std::string(chunk.substr(from, 8));
    }
  }
  return std::nullopt;
}

std::string FormatProgressPercent(double percent) {
  if (!std::isfinite(percent)) percent = 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%05.2f", percent);
  return buf;
}

}  // namespace veq
