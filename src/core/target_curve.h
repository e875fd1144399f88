#pragma once

#include <vector>

namespace veq {

// The shapes a target's filters may have: the Audio EQ Cookbook's peaking, low-shelf and
// high-shelf biquads.
enum class TargetFilterShape { Peaking, LowShelf, HighShelf };

// One filter of a target, in the cookbook's own terms: its f0 (a peak's centre, a shelf's
// mid-gain point), its gain, and its width as a quality Q or, for a peak, in octaves.
struct TargetFilter {
  TargetFilterShape shape = TargetFilterShape::Peaking;
  double centreHz = 0;
  double gainDb = 0;
  double q = 0;                 // used when bandwidthOctaves is 0
  double bandwidthOctaves = 0;  // a peak given by its width in octaves, else 0
};

// One point of a graphic equalizer curve.
struct GraphicEqPoint {
  double hz = 0;
  double db = 0;
};

// A response to aim at, as a configuration of equalizer stages describes it: a level, filters
// and graphic curves, all in series, so their gains in dB add up.
struct TargetCurve {
  double preampDb = 0;
  std::vector<TargetFilter> filters;
  // Each with at least one point, in rising frequency.
  std::vector<std::vector<GraphicEqPoint>> graphicEqs;
};

// A graphic curve's gain at a frequency: linear in log-frequency between its points, held at
// the first and the last point's gain beyond them.
double GraphicEqDb(const std::vector<GraphicEqPoint>& points, double hz);

// A filter's gain in dB at a frequency, as its biquad runs at the sample rate. A filter whose
// f0 is at or above half the rate, or whose width there is too wide to compute, has no effect.
double TargetFilterDb(const TargetFilter& filter, double hz, double sampleRate);

// The whole target's gain in dB at a frequency and rate.
double TargetDb(const TargetCurve& target, double hz, double sampleRate);

}  // namespace veq
