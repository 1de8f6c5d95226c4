#include "race/geometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double DegreesPerRadian = 57.295779513082320877;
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

bool PointInQuad(double PX, double PY, double X1, double Y1, double X2, double Y2, double X3,
                 double Y3, double X4, double Y4) {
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

bool PointInQuad(const TCornerPoint& P, const TQuad& Q) {
  return PointInQuad(P.X, P.Y, Q[0].X, Q[0].Y, Q[1].X, Q[1].Y, Q[2].X, Q[2].Y, Q[3].X, Q[3].Y);
}

bool QuadsOverlap(double A1X, double A1Y, double A2X, double A2Y, double A3X, double A3Y,
                  double A4X, double A4Y, double B1X, double B1Y, double B2X, double B2Y,
                  double B3X, double B3Y, double B4X, double B4Y) {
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
