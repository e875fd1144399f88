#include "ui/curve_strokes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>
#include <utility>

namespace veq {
namespace {

// The widest rectangle of ChangedAreas: about one band column, so a change under one
// slider does not repaint its neighbours.
constexpr int kAreaWidth = 16;
// Beyond a few rectangles the window system's region arithmetic costs more than the pixels
// it saves, so a change that spreads wider is repainted as one rectangle.
constexpr std::size_t kMostAreas = 4;

// A stroke's share of one pixel column.
struct ColumnPiece {
  int top = 0;
  int bottom = 0;
  bool clipped = false;
  friend bool operator==(const ColumnPiece&, const ColumnPiece&) = default;
};

// The pieces of strokes over each pixel column from firstX on, in drawing order within a
// column: column x holds pieces[offsets[x - firstX]] up to pieces[offsets[x - firstX + 1]].
struct Columns {
  int firstX = 0;
  std::vector<std::size_t> offsets;
  std::vector<ColumnPiece> pieces;

  bool Same(const Columns& other, int x) const {
    const std::size_t i = static_cast<std::size_t>(x - firstX);
    return std::equal(pieces.begin() + offsets[i], pieces.begin() + offsets[i + 1],
                      other.pieces.begin() + other.offsets[i],
                      other.pieces.begin() + other.offsets[i + 1]);
  }
  // The rows the pieces of column x cover, as a rectangle one pixel wide.
  QRect Extent(int x) const {
    const std::size_t i = static_cast<std::size_t>(x - firstX);
    QRect extent;
    for (std::size_t k = offsets[i]; k < offsets[i + 1]; ++k) {
      extent |= QRect(QPoint(x, pieces[k].top), QPoint(x, pieces[k].bottom));
    }
    return extent;
  }
};

// A counting sort by column, which keeps the drawing order.
Columns ByColumn(const CurveStroke* begin, const CurveStroke* end, int firstX, int lastX) {
  Columns columns;
  columns.firstX = firstX;
  columns.offsets.assign(static_cast<std::size_t>(lastX - firstX + 2), 0);
  for (const CurveStroke* s = begin; s != end; ++s) {
    for (int x = s->rect.left(); x <= s->rect.right(); ++x) ++columns.offsets[x - firstX + 1];
  }
  for (std::size_t i = 1; i < columns.offsets.size(); ++i) {
    columns.offsets[i] += columns.offsets[i - 1];
  }
  columns.pieces.resize(columns.offsets.back());
  std::vector<std::size_t> next(columns.offsets.begin(), columns.offsets.end() - 1);
  for (const CurveStroke* s = begin; s != end; ++s) {
    for (int x = s->rect.left(); x <= s->rect.right(); ++x) {
      columns.pieces[next[x - firstX]++] = {s->rect.top(), s->rect.bottom(), s->clipped};
    }
  }
  return columns;
}

}  // namespace

std::vector<CurveStroke> CurveStrokes(const std::vector<CurveRun>& runs, double width) {
  std::vector<CurveStroke> strokes;
  for (const CurveRun& run : runs) {
    QRect pending;
    for (std::size_t i = 1; i < run.points.size(); ++i) {
      const CurvePoint& a = run.points[i - 1];
      const CurvePoint& b = run.points[i];
      const int left = static_cast<int>(std::floor(a.x));
      const int right = std::max(left + 1, static_cast<int>(std::ceil(b.x)));
      const int top = static_cast<int>(std::lround(std::min(a.y, b.y) - width / 2));
      const int bottom = static_cast<int>(std::lround(std::max(a.y, b.y) + width / 2));
      const QRect step(left, top, right - left, std::max(bottom - top, 1));
      if (pending.isValid() && pending.top() == step.top() && pending.height() == step.height() &&
          pending.x() + pending.width() >= step.x()) {
        pending.setRight(step.right());
        continue;
      }
      if (pending.isValid()) strokes.push_back({pending, run.clipped});
      pending = step;
    }
    if (pending.isValid()) strokes.push_back({pending, run.clipped});
  }
  return strokes;
}

std::vector<QRect> ChangedAreas(const std::vector<CurveStroke>& before,
                                const std::vector<CurveStroke>& after) {
  // Strokes the two drawings begin and end with alike are left out of the comparison; a
  // stroke that only one of them keeps whole is compared column by column.
  auto [beforeBegin, afterBegin] =
      std::mismatch(before.begin(), before.end(), after.begin(), after.end());
  auto [beforeEnd, afterEnd] =
      std::mismatch(before.rbegin(), std::make_reverse_iterator(beforeBegin), after.rbegin(),
                    std::make_reverse_iterator(afterBegin));
  const CurveStroke* oldBegin = before.data() + (beforeBegin - before.begin());
  const CurveStroke* oldEnd = before.data() + (beforeEnd.base() - before.begin());
  const CurveStroke* newBegin = after.data() + (afterBegin - after.begin());
  const CurveStroke* newEnd = after.data() + (afterEnd.base() - after.begin());
  if (oldBegin == oldEnd && newBegin == newEnd) return {};

  int firstX = std::numeric_limits<int>::max();
  int lastX = std::numeric_limits<int>::min();
  for (const auto& [b, e] : {std::pair{oldBegin, oldEnd}, std::pair{newBegin, newEnd}}) {
    for (const CurveStroke* s = b; s != e; ++s) {
      firstX = std::min(firstX, s->rect.left());
      lastX = std::max(lastX, s->rect.right());
    }
  }
  const Columns old = ByColumn(oldBegin, oldEnd, firstX, lastX);
  const Columns now = ByColumn(newBegin, newEnd, firstX, lastX);

  std::vector<QRect> areas;
  QRect area;
  for (int x = firstX; x <= lastX; ++x) {
    if (old.Same(now, x)) continue;
    const QRect column = old.Extent(x) | now.Extent(x);
    if (area.isValid() && area.right() == x - 1 && area.width() < kAreaWidth) {
      area |= column;
    } else {
      if (area.isValid()) areas.push_back(area);
      area = column;
    }
  }
  if (area.isValid()) areas.push_back(area);
  if (areas.size() > kMostAreas) {
    QRect bounds;
    for (const QRect& a : areas) bounds |= a;
    return {bounds};
  }
  return areas;
}

}  // namespace veq
