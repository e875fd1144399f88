#pragma once

#include <QRect>
#include <vector>

#include "ui/response_curve.h"

namespace veq {

// One solid rectangle of the drawn curve, in the curve's colour or the warning colour.
struct CurveStroke {
  QRect rect;
  bool clipped = false;
  friend bool operator==(const CurveStroke&, const CurveStroke&) = default;
};

// The curve as the band panel draws it: each step from one point to the next is a solid
// rectangle from its lower to its higher end, as thick as the curve, and level steps join
// into one. A stroked line would make the raster engine work through a thousand spans on
// every frame.
std::vector<CurveStroke> CurveStrokes(const std::vector<CurveRun>& runs, double width);

// Where two drawings of the curve differ, as rectangles that cover both drawings there:
// only these need repainting when one drawing replaces the other. A pixel column differs
// when the strokes over it differ; neighbouring columns share a rectangle up to a width
// that keeps each rectangle close around the curve. A change that needs more than a few
// such rectangles comes back as the one rectangle around them all.
std::vector<QRect> ChangedAreas(const std::vector<CurveStroke>& before,
                                const std::vector<CurveStroke>& after);

}  // namespace veq
