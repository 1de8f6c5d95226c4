#pragma once
// Contact tests of the race. Every contact (a car on a line, a car against an
// obstacle or another car, a ground probe over a road piece) comes down to a
// point inside a quadrilateral or two quadrilaterals touching. Plain
// coordinates only; the sprites keep their own corners and pass them in.
#include <array>

struct TCornerPoint {
  double X = 0.0;
  double Y = 0.0;
};

// Four corners in order around the shape, either direction of travel.
using TQuad = std::array<TCornerPoint, 4>;

// The angle-sum test: the point is inside when the angles under which it sees
// the four edges add up to at least 355 degrees. A point on an edge sees it at
// 180 degrees and is inside; a point on a corner is inside as well.
bool PointInQuad(double PX, double PY, double X1, double Y1, double X2, double Y2, double X3,
                 double Y3, double X4, double Y4);
bool PointInQuad(const TCornerPoint& P, const TQuad& Q);
// The angle sum itself, computed for every point. PointInQuad answers most
// points of a convex quadrilateral without it, always as it would; this is
// what those answers are checked against.
bool PointInQuadByAngleSum(double PX, double PY, double X1, double Y1, double X2, double Y2,
                           double X3, double Y3, double X4, double Y4);

// Corner containment: true when a corner of A lies inside B or a corner of B
// inside A (A's corners tested first). Two thin rectangles crossing like a
// plus sign, with no corner inside the other, do not overlap by this rule.
bool QuadsOverlap(double A1X, double A1Y, double A2X, double A2Y, double A3X, double A3Y,
                  double A4X, double A4Y, double B1X, double B1Y, double B2X, double B2Y,
                  double B3X, double B3Y, double B4X, double B4Y);
bool QuadsOverlap(const TQuad& A, const TQuad& B);

// Exactly std::hypot(DX, DY) < Limit; the square root is taken only when the
// squares cannot tell.
bool HypotBelow(double DX, double DY, double Limit);

// The collision corners of a sprite rectangle with top-left (X, Y), rotated by
// Angle degrees about its centre: bottom-left, top-left, top-right and
// bottom-right of the unrotated rectangle, y downward.
TQuad rectangleCorners(double X, double Y, double Width, double Height, double Angle);
