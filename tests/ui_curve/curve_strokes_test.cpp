/*
 * Checks how a curve is cut into upright rectangles of a given pen width, and which areas need
 * repainting when one drawing replaces another. A helper turns a list of heights into a run,
 * CurveStrokes turns runs into strokes, and ChangedAreas compares the old strokes with the new.
 * Results are largely judged as pixel regions, so the tests fix what has to be covered and how far
 * it may spread, while leaving the exact split into rectangles open.
 */
#include "ui/curve_strokes.h"

#include <gtest/gtest.h>

#include <QRegion>
#include <cstdlib>
#include <utility>
#include <vector>

namespace veq {
namespace {

// A run through points at whole pixels, x counting from 0.
CurveRun RunThrough(const std::vector<double>& ys, bool clipped = false) {
  CurveRun run{clipped, {}};
  for (std::size_t x = 0; x < ys.size(); ++x) run.points.push_back({static_cast<double>(x), ys[x]});
  return run;
}

// The pixels a drawing covers.
QRegion Covered(const std::vector<CurveStroke>& strokes) {
  QRegion region;
  for (const CurveStroke& s : strokes) region += s.rect;
  return region;
}

QRegion Union(const std::vector<QRect>& rects) {
  QRegion region;
  for (const QRect& r : rects) region += r;
  return region;
}

TEST(CurveStrokesTest, EachStepSpansItsEndsAndLevelStepsJoin) {
  // At pen width 2 a stroke reaches one pixel above and one below its line. The step from 50 to 40
  // between x 2 and 3 therefore covers rows 39 to 50, 12 in all.
  const std::vector<CurveStroke> strokes = CurveStrokes({RunThrough({50, 50, 50, 40, 40})}, 2);
  ASSERT_EQ(strokes.size(), 3u);
  EXPECT_EQ(strokes[0].rect, QRect(0, 49, 2, 2)) << "two level steps as one";
  EXPECT_EQ(strokes[1].rect, QRect(2, 39, 1, 12)) << "from the lower end to the higher";
  EXPECT_EQ(strokes[2].rect, QRect(3, 39, 1, 2));
  for (const CurveStroke& s : strokes) EXPECT_FALSE(s.clipped);
  EXPECT_TRUE(CurveStrokes({RunThrough({20, 20}, true)}, 2)[0].clipped);
}

TEST(CurveStrokesTest, TheSameDrawingChangesNothing) {
  const auto strokes = CurveStrokes({RunThrough({50, 48, 45, 45, 47, 50})}, 2);
  EXPECT_TRUE(ChangedAreas(strokes, strokes).empty());
}

TEST(CurveStrokesTest, ABumpRepaintsItsOwnColumnsOverBothDrawings) {
  // A flat line of 200 pixels, one long stroke, gets a bump in its middle.
  std::vector<double> flat(200, 80);
  std::vector<double> bumped = flat;
  // The bump peaks at x 100 with 80 - 5 * 6 = 50 and begins at x 98 with 62. The joining steps
  // start at x 97 and x 102, so columns 97 to 102 differ.
  for (int x = 98; x <= 102; ++x) bumped[x] = 80 - (5 - std::abs(x - 100)) * 6;
  const auto before = CurveStrokes({RunThrough(flat)}, 2);
  const auto after = CurveStrokes({RunThrough(bumped)}, 2);
  const std::vector<QRect> areas = ChangedAreas(before, after);
  ASSERT_FALSE(areas.empty());
  const QRegion repainted = Union(areas);
  // Everything either drawing has where they differ is repainted...
  const QRegion differs = Covered(before).xored(Covered(after));
  EXPECT_TRUE((differs - repainted).isEmpty());
  // ...and nothing far from the bump.
  EXPECT_GE(repainted.boundingRect().left(), 95);
  EXPECT_LE(repainted.boundingRect().right(), 105);
}

TEST(CurveStrokesTest, AChangeAllAlongTheCurveIsOneRectangle) {
  std::vector<double> low(300), high(300);
  for (int x = 0; x < 300; ++x) {
    // Two saw-tooth curves, 90 to 99.75 and 60 to 69.75, which share no row, so the drawings
    // differ all along.
    low[x] = 90 + (x % 40) / 4.0;
    high[x] = 60 + (x % 40) / 4.0;
  }
  const auto before = CurveStrokes({RunThrough(low)}, 2);
  const auto after = CurveStrokes({RunThrough(high, true)}, 2);
  const std::vector<QRect> areas = ChangedAreas(before, after);
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_TRUE((Covered(before) + Covered(after) - QRegion(areas[0])).isEmpty());
}

TEST(CurveStrokesTest, TwoDistantChangesKeepTheirOwnRectangles) {
  std::vector<double> flat(400, 80);
  std::vector<double> changed = flat;
  // One moved point alters the steps on both sides of it: columns 49 and 50 here, 349 and 350 for
  // the other.
  changed[50] = 70;
  changed[350] = 90;
  const std::vector<QRect> areas =
      ChangedAreas(CurveStrokes({RunThrough(flat)}, 2), CurveStrokes({RunThrough(changed)}, 2));
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_LT(areas[0].right(), 60);
  EXPECT_GT(areas[1].left(), 340);
}

TEST(CurveStrokesTest, ADrawingThatAppearsOrVanishesIsRepaintedWhole) {
  const auto strokes = CurveStrokes({RunThrough({50, 40, 30, 40, 50})}, 2);
  // An empty drawing stands for no curve, once as the old state and once as the new.
  for (const auto& [before, after] : {std::pair{std::vector<CurveStroke>{}, strokes},
                                      std::pair{strokes, std::vector<CurveStroke>{}}}) {
    const std::vector<QRect> areas = ChangedAreas(before, after);
    EXPECT_TRUE((Covered(strokes) - Union(areas)).isEmpty());
  }
}

}  // namespace
}  // namespace veq
