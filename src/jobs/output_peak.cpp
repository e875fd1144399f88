#include "jobs/output_peak.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace veq {

namespace {

constexpr std::string_view kLinePrefix = "[astats@output_peak ";
constexpr std::string_view kPeakKey = "Peak level dB: ";
constexpr std::string_view kSamplesKey = "Number of samples: ";

// The value of the measurement's last report of `key`, to the end of its line; the tool
// writes the reports after its last progress line.
std::optional<std::string> LastReport(std::string_view outputs, std::string_view key) {
  for (size_t at = outputs.rfind(key); at != std::string_view::npos;
       at = at == 0 ? std::string_view::npos : outputs.rfind(key, at - 1)) {
    const size_t start = outputs.find_last_of("\r\n", at);
    const std::string_view line = outputs.substr(start == std::string_view::npos ? 0 : start + 1);
    if (!IsOutputPeakLine(line)) continue;
    const size_t end = outputs.find_first_of("\r\n", at);
    const size_t from = at + key.size();
    return std::string(outputs.substr(from, end == std::string_view::npos ? end : end - from));
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> ReadOutputPeak(std::string_view outputs) {
  const std::optional<std::string> number = LastReport(outputs, kPeakKey);
  if (!number) return std::nullopt;
  char* parsed = nullptr;
  const double value = std::strtod(number->c_str(), &parsed);
  if (parsed == number->c_str() || std::isnan(value)) return std::nullopt;
  return value;
}

std::optional<long long> ReadMeasuredSamples(std::string_view outputs) {
  const std::optional<std::string> number = LastReport(outputs, kSamplesKey);
  if (!number || number->empty() || number->find_first_not_of("0123456789") != std::string::npos ||
      number->size() > 18) {
    return std::nullopt;
  }
  return std::stoll(*number);
}

bool IsOutputPeakLine(std::string_view line) {
  return line.substr(0, kLinePrefix.size()) == kLinePrefix;
}

bool PeakClips(double peakDb) {
  return peakDb >= 0;
}

std::string DescribePeak(double peakDb) {
  if (std::isinf(peakDb)) return peakDb < 0 ? "peak -inf dBFS" : "clipped: peak +inf dBFS";
  // One decimal, its sign always shown; a peak that rounds to zero keeps the sign of its side
  // of full scale, so "-0.0" never says clipped and "+0.0" always does.
  char number[32];
  std::snprintf(number, sizeof number, "%.1f", std::fabs(peakDb));
  const bool clips = PeakClips(peakDb);
  return std::string(clips ? "clipped: peak +" : "peak -") + number + " dBFS";
}

}  // namespace veq
