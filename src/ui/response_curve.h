#pragma once

#include <cstdint>
#include <vector>

#include "ui/chain_magnitude.h"

namespace veq {

// The curve's colours, packed 0x00BBGGRR: dark blue reads on the light panel and apart from
// the green, yellow and red indicator bars; orange where the response has left the scale.
inline constexpr std::uint32_t kCurveColor = 0x00BE4600;         // RGB(0, 70, 190)
inline constexpr std::uint32_t kCurveClippedColor = 0x00006EEB;  // RGB(235, 110, 0)

// A band's column on the band panel: the x of its slider's centre and the band's frequency.
struct CurveColumn {
  double x = 0;
  double frequencyHz = 0;
  friend bool operator==(const CurveColumn&, const CurveColumn&) = default;
};

// The band panel's dB scale: the y of +limitDb (the top of the sliders' travel) and of
// -limitDb (the bottom), linear in dB between them.
struct CurveScale {
  double topY = 0;
  double bottomY = 0;
  double limitDb = 12;
  friend bool operator==(const CurveScale&, const CurveScale&) = default;
};

struct CurvePoint {
  double x = 0;
  double y = 0;
};

// A stretch of the drawn curve: inside the scale, or held at its top or bottom edge where
// the real response leaves it (drawn in the warning colour).
struct CurveRun {
  bool clipped = false;
  std::vector<CurvePoint> points;
};

// The frequency that stands at x: at a column its band's frequency, between two columns
// linear in log frequency, and before the first or after the last column the mapping of
// the two outermost columns carried on. Columns run left to right with rising frequencies.
double FrequencyAtX(const std::vector<CurveColumn>& columns, double x);

// The y of a response in dB on the scale, not limited to it.
double YForDb(const CurveScale& scale, double db);

// Where the curve is read: one sample a pixel from leftX to rightX, each with the phase
// term of its frequency at the rate, up to where the frequency reaches Nyquist. The
// samples depend on the columns and the rate alone, so they are kept while the chain
// changes.
struct CurveSample {
  double x = 0;
  double phase = 0;  // PhaseTerm of the frequency at x
};
std::vector<CurveSample> CurveSamples(const std::vector<CurveColumn>& columns, double leftX,
                                      double rightX, double sampleRate);

// The chain's response at the samples, one point each, split into runs at the scale's
// edges (each crossing is a point of both runs).
std::vector<CurveRun> ResponseCurve(const ChainMagnitude& magnitude,
                                    const std::vector<CurveSample>& samples,
                                    const CurveScale& scale);

}  // namespace veq
