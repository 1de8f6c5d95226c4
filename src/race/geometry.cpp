#include "race/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "race/angles.h"

namespace {

constexpr double InsideAngleSum = 355.0;

struct Direction {
  double x;
  double y;
};

// The angle between two unit directions, in degrees. Rounding can push the
// dot product of two unit vectors just past -1 or 1 (a point on an edge sees
// its corners at -1.0000000000000002); clamping keeps the square root real,
// so an edge point still sees its edge at 180 degrees instead of a NaN.
double angleBetween(const Direction& a, const Direction& b) {
  const double d = std::clamp(a.x * b.x + a.y * b.y, -1.0, 1.0);
  return std::atan2(std::sqrt(1.0 - d * d), d) * DegreesPerRadian;
}

}  // namespace

bool PointInQuadByAngleSum(double PX, double PY, double X1, double Y1, double X2, double Y2,
                           double X3, double Y3, double X4, double Y4) {
  const double cornerX[4] = {X1, X2, X3, X4};
  const double cornerY[4] = {Y1, Y2, Y3, Y4};
  Direction toCorner[4];
  for (int k = 0; k < 4; ++k) {
    const double dx = cornerX[k] - PX;
    const double dy = cornerY[k] - PY;
    const double length = std::sqrt(dx * dx + dy * dy);
    // A point on a corner has no direction to it; it lies on the boundary,
    // which counts as inside just as a point on an edge does.
    if (length == 0.0)
      return true;
    toCorner[k] = {dx / length, dy / length};
  }
  double sum = angleBetween(toCorner[0], toCorner[1]);
  sum += angleBetween(toCorner[1], toCorner[2]);
  sum += angleBetween(toCorner[2], toCorner[3]);
  sum += angleBetween(toCorner[3], toCorner[0]);
  // A NaN (from a NaN or infinite coordinate) fails the comparison: outside.
  return sum >= InsideAngleSum;
}

namespace {

// Beyond this the quick answer's products could lose the precision it needs.
constexpr double QuickCoordinateLimit = 1e12;
// The quick answers keep this far from every edge, relative to the size of
// the coordinates: well beyond the rounding of the products that place the
// point, which is a few parts in 1e16 of them.
constexpr double QuickMargin = 1e-6;
// A corner turns for certain when the sine of its turn squared is above this.
constexpr double LeastSquaredTurn = 1e-12;
// The square of 0.05: see quickPointInQuad.
constexpr double FarShareSquared = 0.0025;

enum class QuickAnswer { Inside, Outside, AngleSumNeeded };

// Most points are placed without the angle sum, which costs four square
// roots and four arc tangents a point. For a convex quadrilateral whose
// corners run around it, a point inside sees the corners under angles that
// add up to exactly 360 degrees, and a point outside sees the corners within
// the angle T under which it sees the whole shape, going out along one side
// and back along the other: the sum is 2T. When the point lies outside an
// edge's line by at least 0.05 of its distance to the farthest corner, the
// whole shape lies within acos(0.05) = 87.1 degrees of that edge's inward
// normal, so 2T is at most 348.5 degrees. Both answers are at least 6
// degrees from the 355 that decides, far beyond the rounding of the angle
// sum (millionths of a degree), so they are the angle sum's own. Points near
// the boundary (a corner seen from a hair outside is not inside), shapes
// that are not clearly convex and coordinates that are not plain numbers
// take the angle sum.
QuickAnswer quickPointInQuad(double PX, double PY, const double (&x)[4], const double (&y)[4]) {
  double largest = std::max(std::abs(PX), std::abs(PY));
  for (int k = 0; k < 4; ++k)
    largest = std::max({largest, std::abs(x[k]), std::abs(y[k])});
  // Also false for a NaN.
  if (!(largest <= QuickCoordinateLimit))
    return QuickAnswer::AngleSumNeeded;
  const double margin = QuickMargin * (1.0 + largest);
  const double marginSquared = margin * margin;
  double edgeX[4];
  double edgeY[4];
  double edgeSquared[4];
  for (int k = 0; k < 4; ++k) {
    const int next = (k + 1) % 4;
    edgeX[k] = x[next] - x[k];
    edgeY[k] = y[next] - y[k];
    edgeSquared[k] = edgeX[k] * edgeX[k] + edgeY[k] * edgeY[k];
    if (edgeSquared[k] < marginSquared)
      return QuickAnswer::AngleSumNeeded;
  }
  // Convex, corners in order: every corner turns the same way, clearly.
  int leftTurns = 0;
  for (int k = 0; k < 4; ++k) {
    const int next = (k + 1) % 4;
    const double turn = edgeX[k] * edgeY[next] - edgeY[k] * edgeX[next];
    if (turn * turn <= LeastSquaredTurn * edgeSquared[k] * edgeSquared[next])
      return QuickAnswer::AngleSumNeeded;
    if (turn > 0)
      ++leftTurns;
  }
  if (leftTurns != 0 && leftTurns != 4)
    return QuickAnswer::AngleSumNeeded;
  const double inward = leftTurns == 4 ? 1.0 : -1.0;
  // Each edge's cross product with the point: positive on the inner side,
  // the edge's length times the point's distance from its line.
  double side[4];
  bool inside = true;
  double farthestSquared = 0.0;
  for (int k = 0; k < 4; ++k) {
    const double dx = PX - x[k];
    const double dy = PY - y[k];
    side[k] = inward * (edgeX[k] * dy - edgeY[k] * dx);
    inside = inside && side[k] > 0.0 && side[k] * side[k] >= marginSquared * edgeSquared[k];
    farthestSquared = std::max(farthestSquared, dx * dx + dy * dy);
  }
  if (inside)
    return QuickAnswer::Inside;
  const double outsideSquared = std::max(FarShareSquared * farthestSquared, marginSquared);
  for (int k = 0; k < 4; ++k) {
    if (side[k] < 0.0 && side[k] * side[k] >= outsideSquared * edgeSquared[k])
      return QuickAnswer::Outside;
  }
  return QuickAnswer::AngleSumNeeded;
}

}  // namespace

bool PointInQuad(double PX, double PY, double X1, double Y1, double X2, double Y2, double X3,
                 double Y3, double X4, double Y4) {
  const double cornerX[4] = {X1, X2, X3, X4};
  const double cornerY[4] = {Y1, Y2, Y3, Y4};
  switch (quickPointInQuad(PX, PY, cornerX, cornerY)) {
    case QuickAnswer::Inside:
      return true;
    case QuickAnswer::Outside:
      return false;
    case QuickAnswer::AngleSumNeeded:
      break;
  }
  return PointInQuadByAngleSum(PX, PY, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

bool PointInQuad(const TCornerPoint& P, const TQuad& Q) {
  return PointInQuad(P.X, P.Y, Q[0].X, Q[0].Y, Q[1].X, Q[1].Y, Q[2].X, Q[2].Y, Q[3].X, Q[3].Y);
}

namespace {

// Whether no corner of either quadrilateral can pass the angle-sum test of
// the other, whatever their shapes: each lies within a circle round its
// corners' mean, and the circles are so far apart that from any corner of
// one, the other's corners lie within 30 degrees of the direction to its
// centre. The angles between them are then at most 60 degrees each and add
// up to at most 240, far below the 355 that counts as inside. Coordinates
// beyond plain numbers are left to the angle sum.
bool farApart(const double (&x)[8], const double (&y)[8]) {
  for (int k = 0; k < 8; ++k) {
    if (!(std::abs(x[k]) <= QuickCoordinateLimit && std::abs(y[k]) <= QuickCoordinateLimit))
      return false;
  }
  double centreX[2];
  double centreY[2];
  double radiusSquared[2] = {0.0, 0.0};
  for (int q = 0; q < 2; ++q) {
    const int first = 4 * q;
    centreX[q] = (x[first] + x[first + 1] + x[first + 2] + x[first + 3]) / 4;
    centreY[q] = (y[first] + y[first + 1] + y[first + 2] + y[first + 3]) / 4;
    for (int k = first; k < first + 4; ++k) {
      const double dx = x[k] - centreX[q];
      const double dy = y[k] - centreY[q];
      radiusSquared[q] = std::max(radiusSquared[q], dx * dx + dy * dy);
    }
  }
  const double dx = centreX[1] - centreX[0];
  const double dy = centreY[1] - centreY[0];
  // Centres more than twice the sum of the radii apart; as (a + b)^2 is at
  // most 2(a^2 + b^2), this needs no square roots.
  return dx * dx + dy * dy > 8 * (radiusSquared[0] + radiusSquared[1]);
}

}  // namespace

bool QuadsOverlap(double A1X, double A1Y, double A2X, double A2Y, double A3X, double A3Y,
                  double A4X, double A4Y, double B1X, double B1Y, double B2X, double B2Y,
                  double B3X, double B3Y, double B4X, double B4Y) {
  if (farApart({A1X, A2X, A3X, A4X, B1X, B2X, B3X, B4X}, {A1Y, A2Y, A3Y, A4Y, B1Y, B2Y, B3Y, B4Y}))
    return false;
  const auto inB = [&](double x, double y) {
    return PointInQuad(x, y, B1X, B1Y, B2X, B2Y, B3X, B3Y, B4X, B4Y);
  };
  const auto inA = [&](double x, double y) {
    return PointInQuad(x, y, A1X, A1Y, A2X, A2Y, A3X, A3Y, A4X, A4Y);
  };
  return inB(A1X, A1Y) || inB(A2X, A2Y) || inB(A3X, A3Y) || inB(A4X, A4Y) || inA(B1X, B1Y) ||
         inA(B2X, B2Y) || inA(B3X, B3Y) || inA(B4X, B4Y);
}

bool QuadsOverlap(const TQuad& A, const TQuad& B) {
  return QuadsOverlap(A[0].X, A[0].Y, A[1].X, A[1].Y, A[2].X, A[2].Y, A[3].X, A[3].Y, B[0].X,
                      B[0].Y, B[1].X, B[1].Y, B[2].X, B[2].Y, B[3].X, B[3].Y);
}

bool HypotBelow(double DX, double DY, double Limit) {
  // The sum of squares is within a few parts in 1e16 of the square of the
  // hypotenuse, and the hypotenuse within one unit in the last place of the
  // true one: outside a band of a part in 1e9 round the limit the squares
  // answer as the hypotenuse would. A NaN, an infinity, an overflow and
  // limits too small or large to square fall through to std::hypot.
  if (!(Limit >= 1e-100 && Limit <= 1e100))
    return std::hypot(DX, DY) < Limit;
  const double squared = DX * DX + DY * DY;
  const double limitSquared = Limit * Limit;
  if (squared < limitSquared * (1.0 - 1e-9))
    return true;
  if (squared > limitSquared * (1.0 + 1e-9) && squared <= std::numeric_limits<double>::max())
    return false;
  return std::hypot(DX, DY) < Limit;
}

TQuad rectangleCorners(double X, double Y, double Width, double Height, double Angle) {
  const double centreX = X + Width / 2.0;
  const double centreY = Y + Height / 2.0;
  const double radius = std::sqrt((Width / 2.0) * (Width / 2.0) + (Height / 2.0) * (Height / 2.0));
  // atan2 rather than atan of the ratio: the same angle for any real size,
  // and 0 instead of a NaN for a rectangle of no size.
  const double phi = std::atan2(Height / 2.0, Width / 2.0) * DegreesPerRadian;
  const double cornerAngles[4] = {180.0 - phi, phi - 180.0, -phi, phi};
  TQuad corners;
  for (int k = 0; k < 4; ++k) {
    const double a = (Angle + cornerAngles[k]) / DegreesPerRadian;
    corners[static_cast<std::size_t>(k)] = {centreX + radius * std::cos(a),
                                            centreY + radius * std::sin(a)};
  }
  return corners;
}
