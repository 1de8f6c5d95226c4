#include "race/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Every ordering of the corners around the shape: both directions of travel,
// starting from each corner.
std::vector<TQuad> orderings(const TQuad& q) {
  std::vector<TQuad> all;
  for (int start = 0; start < 4; ++start) {
    TQuad forward;
    TQuad backward;
    for (int k = 0; k < 4; ++k) {
      forward[static_cast<std::size_t>(k)] = q[static_cast<std::size_t>((start + k) % 4)];
      backward[static_cast<std::size_t>(k)] = q[static_cast<std::size_t>((start + 4 - k) % 4)];
    }
    all.push_back(forward);
    all.push_back(backward);
  }
  return all;
}

const TQuad UnitSquare = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};

// Just off the middle of an edge of the unit square the edges are seen under
// 4 * atan(0.5 / h) degrees, which reaches 355 at h = 0.5 * tan(1.25 degrees),
// about 0.01091: the margin that absorbs rounding also takes in such points.
struct PointCase {
  std::string name;
  TCornerPoint point;
  bool inside;
};

class PointInUnitSquare : public testing::TestWithParam<PointCase> {};

TEST_P(PointInUnitSquare, AnswersTheSameForEveryCornerOrder) {
  const PointCase& c = GetParam();
  for (const TQuad& q : orderings(UnitSquare)) {
    EXPECT_EQ(PointInQuad(c.point, q), c.inside) << "corners from (" << q[0].X << ", " << q[0].Y
                                                 << ") to (" << q[1].X << ", " << q[1].Y << ")";
    EXPECT_EQ(PointInQuad(c.point.X, c.point.Y, q[0].X, q[0].Y, q[1].X, q[1].Y, q[2].X, q[2].Y,
                          q[3].X, q[3].Y),
              c.inside);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointInUnitSquare,
    testing::Values(PointCase{"Centre", {0.5, 0.5}, true},
                    PointCase{"OneUnitOutsideAnEdge", {0.5, -1.0}, false},
                    PointCase{"FarAway", {7.0, -3.0}, false},
                    PointCase{"OnAnEdgeMiddle", {0.5, 0.0}, true},
                    PointCase{"OnAnEdgeOffCentre", {1.0, 0.25}, true},
                    PointCase{"OnACorner", {0.0, 0.0}, true},
                    PointCase{"OnTheOppositeCorner", {1.0, 1.0}, true},
                    PointCase{"InsideTheMarginOutsideAnEdge", {0.5, -0.0105}, true},
                    PointCase{"PastTheMarginOutsideAnEdge", {0.5, -0.0115}, false},
                    PointCase{"InsideTheMarginOutsideTheOppositeEdge", {1.0105, 0.5}, true},
                    PointCase{"PastTheMarginOutsideTheOppositeEdge", {1.0115, 0.5}, false},
                    PointCase{"OnAnEdgeLineBeyondACorner", {1.5, 0.0}, false}),
    [](const testing::TestParamInfo<PointCase>& info) { return info.param.name; });

TEST(PointInQuad, EdgePointWhoseDotProductRoundsPastMinusOneIsInside) {
  // (-4.5, -1) is the midpoint of the edge from (-5, -5) to (-4, 3); the two
  // unit directions to those corners have a dot product that rounds to
  // -1.0000000000000002, whose arccosine is undefined.
  const TQuad quad = {{{-5, -5}, {-4, 3}, {3, 3}, {3, -5}}};
  const TCornerPoint p{-4.5, -1.0};
  const double ax = -5 - p.X, ay = -5 - p.Y, bx = -4 - p.X, by = 3 - p.Y;
  const double la = std::sqrt(ax * ax + ay * ay), lb = std::sqrt(bx * bx + by * by);
  ASSERT_LT((ax / la) * (bx / lb) + (ay / la) * (by / lb), -1.0)
      << "the fixture no longer rounds past -1";
  for (const TQuad& q : orderings(quad))
    EXPECT_TRUE(PointInQuad(p, q));
}

TEST(PointInQuad, NonFiniteCoordinatesAreOutside) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(PointInQuad({nan, 0.5}, UnitSquare));
  EXPECT_FALSE(PointInQuad({inf, inf}, UnitSquare));
  const TQuad broken = {{{0, 0}, {1, 0}, {nan, 1}, {0, 1}}};
  EXPECT_FALSE(PointInQuad({0.5, 0.5}, broken));
}

TEST(PointInQuad, RotatedRectangle) {
  // A 40 x 10 rectangle turned by 30 degrees about its centre (100, 100).
  const TQuad q = rectangleCorners(80, 95, 40, 10, 30);
  EXPECT_TRUE(PointInQuad({100, 100}, q));
  // 15 pixels along the long side is inside, 15 pixels across it is not.
  const double a = 30.0 * std::numbers::pi / 180.0;
  EXPECT_TRUE(PointInQuad({100 + 15 * std::cos(a), 100 + 15 * std::sin(a)}, q));
  EXPECT_FALSE(PointInQuad({100 - 15 * std::sin(a), 100 + 15 * std::cos(a)}, q));
}

TQuad rectangle(double left, double top, double right, double bottom) {
  return {{{left, top}, {right, top}, {right, bottom}, {left, bottom}}};
}

struct OverlapCase {
  std::string name;
  TQuad a;
  TQuad b;
  bool overlap;
};

class QuadsOverlapCases : public testing::TestWithParam<OverlapCase> {};

TEST_P(QuadsOverlapCases, AnswersTheSameBothWaysRound) {
  const OverlapCase& c = GetParam();
  for (const auto& [first, second] : {std::pair{c.a, c.b}, std::pair{c.b, c.a}}) {
    EXPECT_EQ(QuadsOverlap(first, second), c.overlap);
    EXPECT_EQ(QuadsOverlap(first[0].X, first[0].Y, first[1].X, first[1].Y, first[2].X, first[2].Y,
                           first[3].X, first[3].Y, second[0].X, second[0].Y, second[1].X,
                           second[1].Y, second[2].X, second[2].Y, second[3].X, second[3].Y),
              c.overlap);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuadsOverlapCases,
    testing::Values(
        OverlapCase{"ShiftedByHalfASide", rectangle(0, 0, 10, 10), rectangle(5, 5, 15, 15), true},
        OverlapCase{"PlusSignHasNoCornerInside", rectangle(-50, -2, 50, 2),
                    rectangle(-2, -50, 2, 50), false},
        OverlapCase{"Apart", rectangle(0, 0, 10, 10), rectangle(20, 0, 30, 10), false},
        // Only the second half of the test finds it: no corner of the large
        // one lies in the small one.
        OverlapCase{"OneWhollyInsideTheOther", rectangle(0, 0, 100, 100), rectangle(40, 40, 60, 60),
                    true},
        // A thin kite whose last corner alone pokes into the square.
        OverlapCase{"OnlyTheLastCornerInside", rectangle(0, 0, 10, 10),
                    TQuad{{{40, 4}, {60, 5}, {40, 6}, {5, 5}}}, true},
        OverlapCase{"SharingAnEdge", rectangle(0, 0, 10, 10), rectangle(10, 0, 20, 10), true},
        // Every corner of one lies on a corner of the other.
        OverlapCase{"Identical", rectangleCorners(30, 40, 32, 16, 17),
                    rectangleCorners(30, 40, 32, 16, 17), true},
        OverlapCase{"TouchingAtOneCorner", rectangle(0, 0, 10, 10), rectangle(10, 10, 20, 20),
                    true},
        OverlapCase{"RotatedLineAcrossACar", rectangleCorners(0, 45, 100, 10, 45),
                    rectangle(40, 40, 60, 60), true}),
    [](const testing::TestParamInfo<OverlapCase>& info) { return info.param.name; });

TEST(RectangleCorners, UnrotatedGivesBottomLeftTopLeftTopRightBottomRight) {
  const TQuad q = rectangleCorners(10, 20, 100, 40, 0);
  const TQuad expected = {{{10, 60}, {10, 20}, {110, 20}, {110, 60}}};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(q[k].X, expected[k].X, 1e-9) << "corner " << k;
    EXPECT_NEAR(q[k].Y, expected[k].Y, 1e-9) << "corner " << k;
  }
}

TEST(RectangleCorners, PositiveAngleTurnsClockwiseOnTheScreen) {
  // 100 x 20 about its centre (50, 10), turned a quarter clockwise (y down).
  const TQuad q = rectangleCorners(0, 0, 100, 20, 90);
  const TQuad expected = {{{40, -40}, {60, -40}, {60, 60}, {40, 60}}};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(q[k].X, expected[k].X, 1e-9) << "corner " << k;
    EXPECT_NEAR(q[k].Y, expected[k].Y, 1e-9) << "corner " << k;
  }
}

TEST(RectangleCorners, NoSizeGivesItsPointNotNaN) {
  for (const TCornerPoint& c : rectangleCorners(7, 9, 0, 0, 33)) {
    EXPECT_DOUBLE_EQ(c.X, 7);
    EXPECT_DOUBLE_EQ(c.Y, 9);
  }
}

}  // namespace
