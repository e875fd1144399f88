#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "cli/response_rows.h"

namespace veq::test {

// The points of AutoEq's GraphicEQ line, "GraphicEQ: 20 -1.2; 21 -1.1; ...", read on their
// own; the gain between two is linear in log-frequency, and held beyond the ends.
inline std::vector<Row> ReadGraphicEq(const std::string& text) {
  EXPECT_EQ(text.rfind("GraphicEQ: ", 0), 0u) << text;
  std::vector<Row> points;
  std::istringstream pieces(text.substr(11));
  for (std::string piece; std::getline(pieces, piece, ';');) {
    Row point;
    std::istringstream(piece) >> point.hz >> point.db;
    points.push_back(point);
  }
  return points;
}

inline double GraphicEqDbAt(const std::vector<Row>& points, double hz) {
  if (hz <= points.front().hz) return points.front().db;
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (hz <= points[i].hz) {
      const double t = std::log(hz / points[i - 1].hz) / std::log(points[i].hz / points[i - 1].hz);
      return points[i - 1].db + t * (points[i].db - points[i - 1].db);
    }
  }
  return points.back().db;
}

}  // namespace veq::test
