#include "jobs/output_readers.h"

#include <cctype>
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
