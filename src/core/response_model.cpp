#include "core/response_model.h"

#include <charconv>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <string_view>
#include <vector>

#include "core/band_table.h"

namespace veq {

namespace {

// The numbers of kLowCutFilter and kLowCutGain.
constexpr double kLowCutFrequencyHz = 1;
constexpr double kLowCutWidthOctaves = 25;
constexpr double kLowCutGainDb = -5;

constexpr double kGridLowHz = 10;
constexpr double kGridTopOfNyquist = 0.999;
constexpr int kGridPoints = 4096;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Locale-free, so "31.5" reads the same whatever locale the program runs under.
double ParseNumber(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    return kNaN;
  }
  return value;
}

bool IsFinite(const BiquadCoefficients& c) {
  return std::isfinite(c.b0) && std::isfinite(c.b1) && std::isfinite(c.b2) && std::isfinite(c.a1) &&
         std::isfinite(c.a2);
}

// The coefficients of every filter, cut short at the first invalid one.
std::vector<BiquadCoefficients> ChainCoefficients(const ChainModel& chain, double sampleRate) {
  std::vector<BiquadCoefficients> coefficients;
  coefficients.reserve(chain.filters.size());
  for (const PeakingFilter& filter : chain.filters) {
    const BiquadCoefficients c = PeakingCoefficients(filter, sampleRate);
    if (!IsFinite(c)) break;
    coefficients.push_back(c);
  }
  return coefficients;
}

// `cycles` is the frequency in cycles per sample.
double ResponseDbOf(const std::vector<BiquadCoefficients>& coefficients, double masterGain,
                    double cycles) {
  const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * cycles);
  const std::complex<double> z2 = z1 * z1;
  // Summing dB keeps the huge gains of wide settings (well over 100 dB) exact.
  double db = 20 * std::log10(std::fabs(masterGain));
  for (const BiquadCoefficients& c : coefficients) {
    db += 20 * std::log10(std::abs((c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2)));
  }
  return db;
}

}  // namespace

ChainModel ModelChain(const EqualizerState& state) {
  ChainModel chain;
  chain.masterGain = state.MasterGain;
  int first = 0;
  if (state.LowCutMode == 0) {
    chain.filters.push_back({kLowCutBand, kLowCutFrequencyHz, kLowCutWidthOctaves, kLowCutGainDb});
    first = 3;
  }
  for (int i = first; i < kBandCount; ++i) {
    chain.filters.push_back({i, ParseNumber(BandTable[i].frequency),
                             static_cast<double>(state.BandWidth), ParseNumber(state.BandGain[i])});
  }
  return chain;
}

BiquadCoefficients PeakingCoefficients(const PeakingFilter& filter, double sampleRate) {
  const double w0 = 2 * std::numbers::pi * filter.frequencyHz / sampleRate;
  const double a = std::pow(10.0, filter.gainDb / 40);
  // Width in octaves, with the cookbook's correction for the bilinear transform's warping:
  // w0 / sin(w0) grows without bound towards Nyquist, and so does the argument of sinh.
  const double alpha =
      std::sin(w0) * std::sinh(std::numbers::ln2 / 2 * filter.widthOctaves * w0 / std::sin(w0));
  const double cosw0 = std::cos(w0);
  const double a0 = 1 + alpha / a;
  return {(1 + alpha * a) / a0, -2 * cosw0 / a0, (1 - alpha * a) / a0, -2 * cosw0 / a0,
          (1 - alpha / a) / a0};
}

bool FilterIsValid(const PeakingFilter& filter, double sampleRate) {
  return IsFinite(PeakingCoefficients(filter, sampleRate));
}

std::optional<std::size_t> FirstInvalidFilter(const ChainModel& chain, double sampleRate) {
  for (std::size_t i = 0; i < chain.filters.size(); ++i) {
    if (!FilterIsValid(chain.filters[i], sampleRate)) return i;
  }
  return std::nullopt;
}

bool ChainIsValid(const ChainModel& chain, double sampleRate) {
  return !FirstInvalidFilter(chain, sampleRate).has_value();
}

double ResponseDb(const ChainModel& chain, double frequencyHz, double sampleRate) {
  const std::vector<BiquadCoefficients> coefficients = ChainCoefficients(chain, sampleRate);
  if (coefficients.size() < chain.filters.size()) return kNaN;
  return ResponseDbOf(coefficients, chain.masterGain, frequencyHz / sampleRate);
}

double PeakGainDb(const ChainModel& chain, double sampleRate) {
  const std::vector<BiquadCoefficients> coefficients = ChainCoefficients(chain, sampleRate);
  if (coefficients.size() < chain.filters.size()) return kNaN;
  const double top = kGridTopOfNyquist * sampleRate / 2;
  const double span = std::log(top / kGridLowHz);
  double peak = -std::numeric_limits<double>::infinity();
  for (int i = 0; i < kGridPoints; ++i) {
    const double f = kGridLowHz * std::exp(span * i / (kGridPoints - 1));
    peak = std::fmax(peak, ResponseDbOf(coefficients, chain.masterGain, f / sampleRate));
  }
  return peak;
}

}  // namespace veq
