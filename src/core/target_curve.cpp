#include "core/target_curve.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace veq {

namespace {

struct Biquad {
  double b0, b1, b2, a0, a1, a2;
};

// The cookbook's coefficients for the filter at the rate.
Biquad CookbookBiquad(const TargetFilter& filter, double w0) {
  const double a = std::pow(10.0, filter.gainDb / 40);
  const double sinw0 = std::sin(w0);
  const double cosw0 = std::cos(w0);
  const double alpha =
      filter.bandwidthOctaves > 0
          ? sinw0 * std::sinh(std::numbers::ln2 / 2 * filter.bandwidthOctaves * w0 / sinw0)
          : sinw0 / (2 * filter.q);
  const double shelf = 2 * std::sqrt(a) * alpha;
  switch (filter.shape) {
    case TargetFilterShape::LowShelf:
      return {a * ((a + 1) - (a - 1) * cosw0 + shelf), 2 * a * ((a - 1) - (a + 1) * cosw0),
              a * ((a + 1) - (a - 1) * cosw0 - shelf), (a + 1) + (a - 1) * cosw0 + shelf,
              -2 * ((a - 1) + (a + 1) * cosw0),        (a + 1) + (a - 1) * cosw0 - shelf};
    case TargetFilterShape::HighShelf:
      return {a * ((a + 1) + (a - 1) * cosw0 + shelf), -2 * a * ((a - 1) + (a + 1) * cosw0),
              a * ((a + 1) + (a - 1) * cosw0 - shelf), (a + 1) - (a - 1) * cosw0 + shelf,
              2 * ((a - 1) - (a + 1) * cosw0),         (a + 1) - (a - 1) * cosw0 - shelf};
    case TargetFilterShape::Peaking:
      break;
  }
  return {1 + alpha * a, -2 * cosw0, 1 - alpha * a, 1 + alpha / a, -2 * cosw0, 1 - alpha / a};
}

}  // namespace

double GraphicEqDb(const std::vector<GraphicEqPoint>& points, double hz) {
  if (points.empty()) return 0;
  if (hz <= points.front().hz) return points.front().db;
  if (hz >= points.back().hz) return points.back().db;
  const auto after = std::upper_bound(points.begin(), points.end(), hz,
                                      [](double f, const GraphicEqPoint& p) { return f < p.hz; });
  const GraphicEqPoint& right = *after;
  const GraphicEqPoint& left = *(after - 1);
  const double t = std::log(hz / left.hz) / std::log(right.hz / left.hz);
  return left.db + t * (right.db - left.db);
}

double TargetFilterDb(const TargetFilter& filter, double hz, double sampleRate) {
  const double w0 = 2 * std::numbers::pi * filter.centreHz / sampleRate;
  if (!(w0 > 0 && w0 < std::numbers::pi)) return 0;
  const Biquad c = CookbookBiquad(filter, w0);
  const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * hz / sampleRate);
  const std::complex<double> z2 = z1 * z1;
  const double db =
      20 * std::log10(std::abs((c.b0 + c.b1 * z1 + c.b2 * z2) / (c.a0 + c.a1 * z1 + c.a2 * z2)));
  // A width in octaves too wide for the filter's place under half the rate overflows.
  return std::isfinite(db) ? db : 0;
}

double TargetDb(const TargetCurve& target, double hz, double sampleRate) {
  double db = target.preampDb;
  for (const TargetFilter& filter : target.filters) db += TargetFilterDb(filter, hz, sampleRate);
  for (const auto& points : target.graphicEqs) db += GraphicEqDb(points, hz);
  return db;
}

}  // namespace veq
