// PointInQuad answers most points without the angle sum, QuadsOverlap most
// pairs without testing their corners, and HypotBelow most distances without
// a square root; every answer must be the one the full computation gives, or
// races would turn out differently. Points are spread where
// the quick answers are given (well inside, well outside) and where they must
// not be (a hair either side of an edge, round the corners), on the shapes
// the race uses and on shapes it never makes; pairs of shapes from touching
// to far apart.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include "race/geometry.h"

namespace {

struct Agreement {
  int points = 0;
  int inside = 0;
  int disagreements = 0;
};

void compare(Agreement& tally, double px, double py, const TQuad& q) {
  const bool quick =
      PointInQuad(px, py, q[0].X, q[0].Y, q[1].X, q[1].Y, q[2].X, q[2].Y, q[3].X, q[3].Y);
  const bool full =
      PointInQuadByAngleSum(px, py, q[0].X, q[0].Y, q[1].X, q[1].Y, q[2].X, q[2].Y, q[3].X, q[3].Y);
  ++tally.points;
  if (full)
    ++tally.inside;
  if (quick != full) {
    ++tally.disagreements;
    ADD_FAILURE() << "point (" << px << ", " << py << ") quick " << quick << ", angle sum " << full
                  << "; corners (" << q[0].X << ", " << q[0].Y << ") (" << q[1].X << ", " << q[1].Y
                  << ") (" << q[2].X << ", " << q[2].Y << ") (" << q[3].X << ", " << q[3].Y << ")";
  }
}

// Points round one quadrilateral: off every edge and corner at distances
// from a billionth of a pixel to several times its size, on both sides, and
// scattered over a box around it.
void probeAround(Agreement& tally, const TQuad& q, std::mt19937& random) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double distances[] = {0.0, 1e-9, 1e-6, 1e-3, 0.01, 0.1,   0.5,  1.0,
                              2.0, 4.0,  8.0,  16.0, 40.0, 100.0, 400.0};
  double size = 0.0;
  for (int k = 0; k < 4; ++k) {
    const TCornerPoint& a = q[static_cast<std::size_t>(k)];
    const TCornerPoint& b = q[static_cast<std::size_t>((k + 1) % 4)];
    const double length = std::hypot(b.X - a.X, b.Y - a.Y);
    size = std::max(size, length);
    const double nx = length > 0 ? -(b.Y - a.Y) / length : 0.0;
    const double ny = length > 0 ? (b.X - a.X) / length : 0.0;
    for (double along : {-0.2, 0.0, 0.003, 0.25, 0.5, 0.77, 0.999, 1.0, 1.3}) {
      const double ex = a.X + along * (b.X - a.X);
      const double ey = a.Y + along * (b.Y - a.Y);
      for (double d : distances) {
        compare(tally, ex + d * nx, ey + d * ny, q);
        compare(tally, ex - d * nx, ey - d * ny, q);
      }
    }
    for (int i = 0; i < 8; ++i) {
      const double angle = unit(random) * 2 * std::numbers::pi;
      for (double d : distances)
        compare(tally, a.X + d * std::cos(angle), a.Y + d * std::sin(angle), q);
    }
  }
  const double cx = (q[0].X + q[1].X + q[2].X + q[3].X) / 4;
  const double cy = (q[0].Y + q[1].Y + q[2].Y + q[3].Y) / 4;
  for (int i = 0; i < 200; ++i) {
    compare(tally, cx + (unit(random) - 0.5) * 3 * size, cy + (unit(random) - 0.5) * 3 * size, q);
  }
}

TEST(PointInQuadAgreement, RotatedRectanglesOfEverySizeAgreeWithTheAngleSum) {
  std::mt19937 random(20240611);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Agreement tally;
  for (int shape = 0; shape < 400; ++shape) {
    const double width = 0.5 + unit(random) * 600;
    const double height = 0.5 + unit(random) * 300;
    const double angle = shape % 4 == 0 ? 90.0 * (shape % 3) : unit(random) * 720 - 360;
    const TQuad q = rectangleCorners(unit(random) * 4000 - 2000, unit(random) * 4000 - 2000, width,
                                     height, angle);
    probeAround(tally, q, random);
    // The same rectangle with its corners run the other way round.
    probeAround(tally, TQuad{q[3], q[2], q[1], q[0]}, random);
  }
  EXPECT_EQ(tally.disagreements, 0);
  // Both answers were exercised, not only one.
  EXPECT_GT(tally.inside, tally.points / 10);
  EXPECT_LT(tally.inside, tally.points - tally.points / 10);
}

TEST(PointInQuadAgreement, ShapesTheRaceNeverMakesAgreeWithTheAngleSum) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(-300.0, 300.0);
  Agreement tally;
  const TQuad fixedShapes[] = {
      // A bow tie, a dart (one corner turned in), a triangle with a doubled
      // corner, three corners on a line, a flat sliver and a single point.
      {{{0, 0}, {100, 100}, {100, 0}, {0, 100}}},      {{{0, 0}, {100, 0}, {30, 30}, {0, 100}}},
      {{{0, 0}, {100, 0}, {100, 0}, {0, 100}}},        {{{0, 0}, {50, 0}, {100, 0}, {0, 100}}},
      {{{0, 0}, {100, 1e-7}, {200, 0}, {100, -1e-7}}}, {{{5, 5}, {5, 5}, {5, 5}, {5, 5}}},
  };
  for (const TQuad& q : fixedShapes)
    probeAround(tally, q, random);
  for (int shape = 0; shape < 300; ++shape) {
    TQuad q;
    for (TCornerPoint& corner : q)
      corner = {coordinate(random), coordinate(random)};
    probeAround(tally, q, random);
  }
  EXPECT_EQ(tally.disagreements, 0);
}

TEST(PointInQuadAgreement, HugeAndNonFiniteCoordinatesAgreeWithTheAngleSum) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Agreement tally;
  const TQuad square{{{0, 0}, {0, 10}, {10, 10}, {10, 0}}};
  for (double v : {1e13, -1e13, 1e300, inf, -inf, nan}) {
    compare(tally, v, 5, square);
    compare(tally, 5, v, square);
    compare(tally, 5, 5, TQuad{{{0, 0}, {0, v}, {10, 10}, {10, 0}}});
  }
  const TQuad vast{{{-1e13, -1e13}, {-1e13, 1e13}, {1e13, 1e13}, {1e13, -1e13}}};
  compare(tally, 0, 0, vast);
  compare(tally, 2e13, 0, vast);
  EXPECT_EQ(tally.disagreements, 0);
}

// The contact rule spelled out with the angle sum for every corner.
bool overlapByAngleSum(const TQuad& a, const TQuad& b) {
  const auto inside = [](const TCornerPoint& p, const TQuad& q) {
    return PointInQuadByAngleSum(p.X, p.Y, q[0].X, q[0].Y, q[1].X, q[1].Y, q[2].X, q[2].Y, q[3].X,
                                 q[3].Y);
  };
  for (const TCornerPoint& p : a) {
    if (inside(p, b))
      return true;
  }
  for (const TCornerPoint& p : b) {
    if (inside(p, a))
      return true;
  }
  return false;
}

TEST(QuadsOverlapAgreement, PairsFromTouchingToFarApartAgreeWithTheAngleSum) {
  std::mt19937 random(99);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int pairs = 0;
  int overlapping = 0;
  int disagreements = 0;
  for (int i = 0; i < 20000; ++i) {
    // A car-sized or a rock-sized rectangle, or any four points, against
    // another, their centres from 0 to 6 times their sizes apart.
    const auto shape = [&](double cx, double cy) {
      const int kind = static_cast<int>(unit(random) * 3);
      if (kind == 2) {
        TQuad q;
        for (TCornerPoint& corner : q)
          corner = {cx + (unit(random) - 0.5) * 120, cy + (unit(random) - 0.5) * 120};
        return q;
      }
      const double w = kind == 0 ? 32 + unit(random) * 20 : 20 + unit(random) * 300;
      const double h = kind == 0 ? 16 + unit(random) * 40 : 20 + unit(random) * 150;
      return rectangleCorners(cx - w / 2, cy - h / 2, w, h, unit(random) * 360 - 180);
    };
    const double cx = unit(random) * 3000 - 1500;
    const double cy = unit(random) * 3000 - 1500;
    const TQuad a = shape(cx, cy);
    const double reach = unit(random) * unit(random) * 1500;
    const double towards = unit(random) * 2 * std::numbers::pi;
    const TQuad b = shape(cx + reach * std::cos(towards), cy + reach * std::sin(towards));
    const bool full = overlapByAngleSum(a, b);
    ++pairs;
    if (full)
      ++overlapping;
    if (QuadsOverlap(a, b) != full) {
      ++disagreements;
      ADD_FAILURE() << "pair " << i << ": the angle sum says " << full;
    }
  }
  EXPECT_EQ(disagreements, 0);
  EXPECT_GT(overlapping, pairs / 20);
  EXPECT_LT(overlapping, pairs / 2);
}

TEST(HypotBelowAgreement, DistancesRoundTheLimitAgreeWithStdHypot) {
  std::mt19937 random(3);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int checked = 0;
  int below = 0;
  for (int i = 0; i < 20000; ++i) {
    const double limit = i % 3 == 0 ? 200.0 : 0.001 + unit(random) * 1000;
    const double angle = unit(random) * 2 * std::numbers::pi;
    // On the circle of the limit, then a few units in the last place either
    // side of it, then further in and out.
    const double onCircleX = limit * std::cos(angle);
    const double onCircleY = limit * std::sin(angle);
    double x = onCircleX;
    double y = onCircleY;
    for (int step = -6; step <= 6; ++step) {
      x = std::nextafter(onCircleX, step < 0 ? 0.0 : onCircleX * 2);
      for (int k = 1; k < std::abs(step); ++k)
        x = std::nextafter(x, step < 0 ? 0.0 : onCircleX * 2);
      for (const double scale : {1.0, 1 + 1e-10, 1 - 1e-10, 1 + 1e-8, 1 - 1e-8, 0.5, 3.0}) {
        const double px = (step == 0 ? onCircleX : x) * scale;
        const double py = y * scale;
        const bool expected = std::hypot(px, py) < limit;
        ++checked;
        if (expected)
          ++below;
        ASSERT_EQ(HypotBelow(px, py, limit), expected)
            << "(" << px << ", " << py << ") against " << limit;
      }
    }
  }
  EXPECT_GT(below, checked / 4);
  EXPECT_LT(below, checked - checked / 4);
}

TEST(HypotBelowAgreement, UnusualNumbersAgreeWithStdHypot) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double tiny = std::numeric_limits<double>::denorm_min();
  const double values[] = {0.0,   -0.0,  tiny,  1e-200, 1e-150, 1.0,
                           200.0, 1e150, 1e200, inf,    -inf,   nan};
  for (double dx : values) {
    for (double dy : values) {
      for (double limit : {0.0, tiny, 1e-160, 1e-120, 1.0, 200.0, 1e120, 1e160, inf, nan}) {
        EXPECT_EQ(HypotBelow(dx, dy, limit), std::hypot(dx, dy) < limit)
            << dx << ", " << dy << " against " << limit;
      }
    }
  }
}

}  // namespace
