#include "core/response_model.h"

#include <charconv>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <optional>
#include <string_view>

#include "core/band_table.h"

namespace veq {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The fixed texts around the numbers of every piece of the EQ string.
constexpr std::string_view kFrequencyKey = "equalizer=f=";
constexpr std::string_view kWidthKey = ":width_type=o:width=";
constexpr std::string_view kGainKey = ":g=";

// Locale-free, so "31.5" reads the same whatever locale the program runs under.
double ParseNumber(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    return kNaN;
  }
  return value;
}

// The text between `key` at the front of `rest` and the next `until` (or the end when
// `until` is empty); `rest` moves past it. Nothing when `rest` does not start with `key`.
std::optional<std::string_view> TakeField(std::string_view& rest, std::string_view key,
                                          std::string_view until) {
  if (!rest.starts_with(key)) return std::nullopt;
  rest.remove_prefix(key.size());
  const std::size_t end = until.empty() ? rest.size() : rest.find(until);
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view field = rest.substr(0, end);
  rest.remove_prefix(end);
  return field;
}

// The band whose frequency text this is, looked for from `from` on first: the EQ string
// holds its bands in table order. The one other filter is the low cut.
int BandOfFrequency(std::string_view frequency, int from) {
  for (int k = 0; k < kBandCount; ++k) {
    const int i = (from + k) % kBandCount;
    if (BandTable[i].frequency == frequency) return i;
  }
  return kLowCutBand;
}

PeakingFilter ReadPiece(std::string_view piece, int nextBand) {
  std::string_view rest = piece;
  const auto frequency = TakeField(rest, kFrequencyKey, kWidthKey);
  const auto width = frequency ? TakeField(rest, kWidthKey, kGainKey) : std::nullopt;
  const auto gain = width ? TakeField(rest, kGainKey, {}) : std::nullopt;
  if (!gain) return {kLowCutBand, kNaN, kNaN, kNaN};
  return {BandOfFrequency(*frequency, nextBand), ParseNumber(*frequency), ParseNumber(*width),
          ParseNumber(*gain)};
}

bool IsFinite(const BiquadCoefficients& c) {
  return std::isfinite(c.b0) && std::isfinite(c.b1) && std::isfinite(c.b2) && std::isfinite(c.a1) &&
         std::isfinite(c.a2);
}

}  // namespace

ChainModel ModelEqString(std::string_view eqString, double masterGain) {
  ChainModel chain;
  chain.masterGain = masterGain;
  chain.filters.reserve(kBandCount);
  if (eqString.empty()) return chain;
  // A comma at the end starts an empty piece too, which cannot run.
  int nextBand = 0;
  while (true) {
    const std::size_t comma = eqString.find(',');
    const PeakingFilter& filter =
        chain.filters.emplace_back(ReadPiece(eqString.substr(0, comma), nextBand));
    if (filter.band != kLowCutBand) nextBand = (filter.band + 1) % kBandCount;
    if (comma == std::string_view::npos) break;
    eqString.remove_prefix(comma + 1);
  }
  return chain;
}

int JudgedSampleRate(int probedRate) {
  return probedRate > 0 ? probedRate : kAssumedSampleRate;
}

BiquadCoefficients PeakingCoefficients(const PeakingFilter& filter, double sampleRate) {
  const double w0 = 2 * std::numbers::pi * filter.frequencyHz / sampleRate;
  const double a = std::pow(10.0, filter.gainDb / 40);
  // Width in octaves, with the cookbook's correction for the bilinear transform's warping:
  // w0 / sin(w0) grows without bound towards half the rate, and so does the argument of sinh.
  const double alpha =
      std::sin(w0) * std::sinh(std::numbers::ln2 / 2 * filter.widthOctaves * w0 / std::sin(w0));
  const double cosw0 = std::cos(w0);
  const double a0 = 1 + alpha / a;
  return {(1 + alpha * a) / a0, -2 * cosw0 / a0, (1 - alpha * a) / a0, -2 * cosw0 / a0,
          (1 - alpha / a) / a0};
}

FilterFate FateAt(const PeakingFilter& filter, double sampleRate) {
  // ffmpeg's own test, on the same w0, before it computes anything else: a band exactly at
  // half the rate passes it and then overflows.
  const double w0 = 2 * std::numbers::pi * filter.frequencyHz / sampleRate;
  if (w0 > std::numbers::pi || w0 <= 0 || filter.widthOctaves <= 0) return FilterFate::Skipped;
  return IsFinite(PeakingCoefficients(filter, sampleRate)) ? FilterFate::Applied
                                                           : FilterFate::LeftOut;
}

std::vector<std::size_t> LeftOutFilters(const ChainModel& chain, double sampleRate) {
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < chain.filters.size(); ++i) {
    if (FateAt(chain.filters[i], sampleRate) == FilterFate::LeftOut) positions.push_back(i);
  }
  return positions;
}

double ResponseDb(const ChainModel& chain, double frequencyHz, double sampleRate) {
  const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * frequencyHz / sampleRate);
  const std::complex<double> z2 = z1 * z1;
  // Summing dB keeps the huge gains of wide settings (well over 100 dB) exact.
  double db = 20 * std::log10(std::fabs(chain.masterGain));
  for (const PeakingFilter& filter : chain.filters) {
    if (FateAt(filter, sampleRate) != FilterFate::Applied) continue;
    const BiquadCoefficients c = PeakingCoefficients(filter, sampleRate);
    db += 20 * std::log10(std::abs((c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2)));
  }
  return db;
}

}  // namespace veq
