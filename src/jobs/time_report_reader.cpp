#include "jobs/time_report_reader.h"

#include <algorithm>
#include <cctype>

namespace veq {
namespace {

constexpr std::string_view kWord = "time";
// The word, the equals sign after it and the eight characters of hh:mm:ss.
constexpr std::size_t kReportSize = kWord.size() + 1 + 8;

bool WordAt(std::string_view text, std::size_t at) {
  for (std::size_t i = 0; i < kWord.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != kWord[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> TimeReportReader::Read(std::string_view chunk) {
  const bool ended = chunk.empty();
  pending_ += chunk;
  const std::string_view text = pending_;

  std::optional<std::size_t> latest;                  // the latest complete report
  std::size_t keepFrom = text.size() >= kWord.size()  // where an unfinished word may start
                             ? text.size() - (kWord.size() - 1)
                             : 0;
  for (std::size_t at = 0; at + kWord.size() <= text.size(); ++at) {
    if (!WordAt(text, at)) continue;
    if (ended || text.size() - at >= kReportSize) {
      latest = at;
    } else {
      keepFrom = at;  // still arriving: wait for the rest
      break;
    }
  }

  std::optional<std::string> report;
  if (latest) {
    report = std::string(text.substr(*latest, kReportSize));
    if (*latest + kReportSize > keepFrom) keepFrom = *latest + kReportSize;
  }
  pending_.erase(0, ended ? pending_.size() : std::min(keepFrom, pending_.size()));
  return report;
}

}  // namespace veq
