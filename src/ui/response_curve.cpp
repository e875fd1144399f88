#include "ui/response_curve.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>

namespace veq {
namespace {

enum class Zone { kInside, kAbove, kBelow };

Zone ZoneOf(double db, double limit) {
  if (db > limit) return Zone::kAbove;
  if (db < -limit) return Zone::kBelow;
  return Zone::kInside;
}

struct Sample {
  double x = 0;
  double db = 0;
};

// Where the straight line between two samples reaches a dB level.
double CrossingX(const Sample& from, const Sample& to, double db) {
  const double t = (db - from.db) / (to.db - from.db);
  // An infinite end (silence, 0 gain) puts the crossing at that end.
  if (!std::isfinite(t)) return std::isfinite(from.db) ? to.x : from.x;
  return from.x + std::clamp(t, 0.0, 1.0) * (to.x - from.x);
}

// The curve so far: its runs, and the zone and sample it last reached.
struct CurveInProgress {
  std::vector<CurveRun> runs;
  Zone zone = Zone::kInside;
  Sample last;
};

void AddSample(CurveInProgress& curve, const CurveScale& scale, const Sample& sample) {
  const double limit = scale.limitDb;
  const Zone zone = ZoneOf(sample.db, limit);
  if (curve.runs.empty()) {
    curve.runs.push_back({zone != Zone::kInside, {}});
  } else if (zone != curve.zone) {
    // Cross the edges between the two zones in the order the curve meets them; each
    // crossing ends one run and starts the next.
    std::vector<double> edges;
    if (curve.zone == Zone::kAbove || zone == Zone::kAbove) edges.push_back(limit);
    if (curve.zone == Zone::kBelow || zone == Zone::kBelow) edges.push_back(-limit);
    if (curve.zone == Zone::kBelow) std::reverse(edges.begin(), edges.end());
    Zone next = curve.zone;
    for (double edge : edges) {
      const CurvePoint crossing{CrossingX(curve.last, sample, edge), YForDb(scale, edge)};
      curve.runs.back().points.push_back(crossing);
      next = next == Zone::kInside ? (edge > 0 ? Zone::kAbove : Zone::kBelow) : Zone::kInside;
      curve.runs.push_back({next != Zone::kInside, {crossing}});
    }
  }
  curve.zone = zone;
  curve.last = sample;
  curve.runs.back().points.push_back(
      {sample.x, YForDb(scale, std::clamp(sample.db, -limit, limit))});
}

}  // namespace

double FrequencyAtX(const std::vector<CurveColumn>& columns, double x) {
  if (columns.empty()) return 0;
  if (columns.size() == 1) return columns.front().frequencyHz;
  // The pair of columns around x, or the outermost pair beyond them.
  auto right = std::upper_bound(columns.begin(), columns.end(), x,
                                [](double value, const CurveColumn& c) { return value < c.x; });
  right = std::clamp(right, std::next(columns.begin()), std::prev(columns.end()));
  const CurveColumn& a = *std::prev(right);
  const CurveColumn& b = *right;
  const double t = (x - a.x) / (b.x - a.x);
  return std::exp(std::log(a.frequencyHz) + t * std::log(b.frequencyHz / a.frequencyHz));
}

double YForDb(const CurveScale& scale, double db) {
  const double middle = (scale.topY + scale.bottomY) / 2;
  return middle - db / scale.limitDb * (scale.bottomY - scale.topY) / 2;
}

std::vector<CurveSample> CurveSamples(const std::vector<CurveColumn>& columns, double leftX,
                                      double rightX, double sampleRate) {
  std::vector<CurveSample> samples;
  if (columns.empty()) return samples;
  const double nyquist = sampleRate / 2;
  const int count = static_cast<int>(std::floor(rightX - leftX)) + 1;
  samples.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    const double x = leftX + i;
    const double f = FrequencyAtX(columns, x);
    if (f >= nyquist) break;
    samples.push_back({x, PhaseTerm(f, sampleRate)});
  }
  return samples;
}

std::vector<CurveRun> ResponseCurve(const ChainMagnitude& magnitude,
                                    const std::vector<CurveSample>& samples,
                                    const CurveScale& scale) {
  CurveInProgress curve;
  for (const CurveSample& sample : samples) {
    AddSample(curve, scale, {sample.x, MagnitudeDbAtPhase(magnitude, sample.phase)});
  }
  return std::move(curve.runs);
}

}  // namespace veq
