#include "jobs/player_output.h"

#include <charconv>
#include <cmath>

namespace veq {
namespace {

bool IsStatusLine(std::string_view line) {
  return line.find(" fd=") != std::string_view::npos &&
         line.find(" aq=") != std::string_view::npos && line.find(" sq=") != std::string_view::npos;
}

bool IsBlankLine(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

void PlayerOutput::Add(std::string_view chunk) {
  if (chunk.empty()) {
    ReadLine(pending_);
    pending_.clear();
    ended_ = true;
    return;
  }
  for (;;) {
    const std::size_t end = chunk.find_first_of("\r\n");
    if (end == std::string_view::npos) break;
    if (pending_.empty()) {
      ReadLine(chunk.substr(0, end));
    } else {
      pending_.append(chunk.substr(0, end));
      ReadLine(pending_);
      pending_.clear();
    }
    chunk.remove_prefix(end + 1);
  }
  pending_.append(chunk);
}

void PlayerOutput::ReadLine(std::string_view line) {
  if (IsBlankLine(line)) return;
  if (!IsStatusLine(line)) {
    lastMessage_.assign(line);
    return;
  }
  statusShown_ = true;
  line.remove_prefix(line.find_first_not_of(' '));
  double seconds = 0;
  // Locale-free, whatever locale the program runs under; "nan" is no position.
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), seconds);
  if (error == std::errc() && std::isfinite(seconds)) position_ = seconds;
}

}  // namespace veq
