#include "core/loudness_match.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/eq_chain.h"

namespace veq {

namespace {

// ITU-R BS.1770-4 (Annex 1, Tables 1 and 2) gives the two stages of its K weighting only as
// biquads at 48 kHz: the pre-filter, a high shelf for the acoustic effect of the head, and
// the RLB high-pass.
constexpr double kStandardRate = 48000;
constexpr BiquadCoefficients kShelfAt48k{1.53512485958697, -2.69169618940638, 1.19839281085285,
                                         -1.69065929318241, 0.73248077421585};
constexpr BiquadCoefficients kHighPassAt48k{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};

// A second-order analogue filter in the frequency x = f / f0:
// H(jx) = (n0 - n2 x^2 + j n1 x) / (1 - x^2 + j x / q).
struct AnalogueBiquad {
  double f0 = 1, q = 1, n0 = 1, n1 = 0, n2 = 0;
};

// The analogue filter that a biquad at `rate` is the bilinear image of, with the transform
// prewarped at the filter's own natural frequency f0. With K = tan(pi f0 / rate) and
// d = 1 + K / q + K^2 the image is
//   b0 = (n2 + n1 K + n0 K^2) / d, b1 = 2 (n0 K^2 - n2) / d, b2 = (n2 - n1 K + n0 K^2) / d,
//   a1 = 2 (K^2 - 1) / d,          a2 = (1 - K / q + K^2) / d,
// which the sums and differences below undo. For the standard's shelf this gives f0 =
// 1681.974 Hz, +3.9998 dB at the top and q = 0.70718; for its high-pass f0 = 38.1355 Hz and
// q = 0.50033: the rate-independent design that meters (ffmpeg's ebur128 among them) run at
// rates other than 48 kHz.
AnalogueBiquad AnalogueOf(const BiquadCoefficients& c, double rate) {
  const double sum = 1 + c.a1 + c.a2;          // 4 K^2 / d
  const double alternating = 1 - c.a1 + c.a2;  // 4 / d
  const double k = std::sqrt(sum / alternating);
  AnalogueBiquad h;
  h.f0 = rate / std::numbers::pi * std::atan(k);
  h.q = k * alternating / (2 * (1 - c.a2));
  h.n0 = (c.b0 + c.b1 + c.b2) / sum;
  h.n1 = 2 * (c.b0 - c.b2) / (k * alternating);
  h.n2 = (c.b0 - c.b1 + c.b2) / alternating;
  return h;
}

double PowerGain(const AnalogueBiquad& h, double frequencyHz) {
  const double x = frequencyHz / h.f0;
  const double realTop = h.n0 - h.n2 * x * x, imaginaryTop = h.n1 * x;
  const double realBottom = 1 - x * x, imaginaryBottom = x / h.q;
  return (realTop * realTop + imaginaryTop * imaginaryTop) /
         (realBottom * realBottom + imaginaryBottom * imaginaryBottom);
}

// Points of the integral over log frequency, an even number of Simpson intervals: about 50
// an octave, where every filter is at least an octave wide. Twice as many move a figure by
// less than 0.001 dB, but for settings that cut the whole band so deeply that the last
// hertz below half the rate decide it (0.05 dB there).
constexpr int kIntervals = 512;
// Where the sound ends at a rate under twice the heard band: half the rate is where no
// frequency can be played, and the bands above it, which the tools skip, leave the response
// rising steeply towards it.
constexpr double kBelowHalfTheRate = 0.999;

// Pink noise's power per hertz falls as 1/f, so its power in a band is the integral over
// ln f: every octave holds the same. The mean of the K-weighted power gain over ln f, as a
// level in dB; the gains come as dB and are summed relative to their highest, so the huge
// gains of wide settings neither overflow nor lose the rest.
double WeightedMeanDb(const std::vector<double>& gainsDb, const std::vector<double>& weights) {
  const double highest = *std::max_element(gainsDb.begin(), gainsDb.end());
  double weighted = 0, total = 0;
  for (std::size_t i = 0; i < gainsDb.size(); ++i) {
    weighted += weights[i] * std::pow(10.0, (gainsDb[i] - highest) / 10);
    total += weights[i];
  }
  return highest + 10 * std::log10(weighted / total);
}

}  // namespace

double KWeightingPower(double frequencyHz) {
  static const AnalogueBiquad shelf = AnalogueOf(kShelfAt48k, kStandardRate);
  static const AnalogueBiquad highPass = AnalogueOf(kHighPassAt48k, kStandardRate);
  return PowerGain(shelf, frequencyHz) * PowerGain(highPass, frequencyHz);
}

double PinkNoiseLevelChangeDb(const ChainModel& chain, double sampleRate) {
  const double masterGainDb = 20 * std::log10(std::fabs(chain.masterGain));
  // The filters alone, so a master gain of 0 leaves them finite.
  const ChainModel filters{chain.filters, 1};
  const double high = std::min(kHighestHeardHz, kBelowHalfTheRate * sampleRate / 2);
  const double lnLow = std::log(kLowestHeardHz), lnHigh = std::log(high);
  std::vector<double> gainsDb(kIntervals + 1), weights(kIntervals + 1);
  for (int i = 0; i <= kIntervals; ++i) {
    const double f = std::exp(lnLow + (lnHigh - lnLow) * i / kIntervals);
    gainsDb[i] = ResponseDb(filters, f, sampleRate);
    const double simpson = (i == 0 || i == kIntervals) ? 1 : (i % 2 == 1 ? 4 : 2);
    weights[i] = simpson * KWeightingPower(f);
  }
  return masterGainDb + WeightedMeanDb(gainsDb, weights);
}

double PinkNoiseLevelChangeDb(const ToolItem& item, int sampleRate) {
  return PinkNoiseLevelChangeDb(ToChainModel(item.filters, item.masterGain), sampleRate);
}

double LevelMatchCorrectionDb(const ToolItem& item, int sampleRate) {
  const double change = PinkNoiseLevelChangeDb(item, sampleRate);
  return std::isfinite(change) ? -change : 0;
}

}  // namespace veq
