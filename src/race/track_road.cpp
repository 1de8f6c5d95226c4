/*
 * Computes a track's road geometry from each piece's kind and top-left corner and checks that the
 * pieces form one closed circuit. Ports are fixed per kind; a corner also has a ring centre, and
 * middleLinePoint, middleLineHeading and offsetFromMiddle work from the ports on a straight or
 * from the ring on a corner. traceRoadLoop indexes every port by its point and pairs facing ports
 * into joins. It collects every layout problem it can find, then walks from the chosen piece
 * through the partner ports to record the driving order.
 */
#include "race/track_road.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>

#include "race/angles.h"

namespace {

// The quarter of the ring a corner's road turns through, as angles seen from
// the ring centre: from port 0's angle to port 1's.
std::pair<double, double> cornerAngles(const RoadPiece& piece) {
  const RoadPoint centre = cornerRingCentre(piece);
  const auto ports = roadPiecePorts(piece);
  const double a0 = std::atan2(ports[0].Y - centre.Y, ports[0].X - centre.X);
  const double a1 = std::atan2(ports[1].Y - centre.Y, ports[1].X - centre.X);
  // std::remainder brings the difference into -pi to pi, so the span is the quarter turn. For a
  // CornerDownRight at (0, 0): the centre is (512, 512), a0 is pi and a1 is -pi/2, and the raw
  // difference of -3pi/2 becomes pi/2, giving the range pi to 3pi/2.
  return {a0, a0 + std::remainder(a1 - a0, 2.0 * std::numbers::pi)};
}

// The angle from the ring centre at fraction t of the turn, driving in by
// port `entry`.
double cornerAngleAt(const RoadPiece& piece, int entry, double t) {
  auto [from, to] = cornerAngles(piece);
  // Entering by port 1 reverses the range, so t = 0 is always at the entry port.
  if (entry == 1)
    std::swap(from, to);
  return from + (to - from) * t;
}

bool piecesOverlap(const RoadPiece& a, const RoadPiece& b) {
  // Far edges in 64 bits: a piece may lie at the end of the coordinate range.
  const std::int64_t sa = roadPieceSize(a.Kind);
  const std::int64_t sb = roadPieceSize(b.Kind);
  // The intervals are half-open, so pieces that only share an edge do not overlap. For example,
  // straights at x 0 and x 256 fail the test 256 < 0 + 256.
  return a.X < b.X + sb && b.X < a.X + sa && a.Y < b.Y + sb && b.Y < a.Y + sa;
}

}  // namespace

bool isRoadPiece(std::int32_t kind) {
  return kind == RoadAlongX || kind == RoadAlongY || isCornerPiece(kind);
}

bool isCornerPiece(std::int32_t kind) {
  // The four corner kinds form the continuous range 11 to 14.
  return kind >= CornerDownRight && kind <= CornerUpRight;
}

std::int32_t roadPieceSize(std::int32_t kind) {
  if (isCornerPiece(kind))
    return 2 * RoadCellSize;
  if (isRoadPiece(kind))
    return RoadCellSize;
  // Kinds with no road get size 0, so a square test on them covers only the corner point itself.
  return 0;
}

// The ports sit halfway across the road edge. For a RoadAlongX at (0, 0) they are (0, 128) facing
// -x and (256, 128) facing +x. A CornerDownRight at (0, 0) has (128, 512) facing down and (512,
// 128) facing right. Any kind with no road returns two zeroed ports.
std::array<RoadPort, 2> roadPiecePorts(const RoadPiece& piece) {
  const std::int64_t x = piece.X;
  const std::int64_t y = piece.Y;
  constexpr std::int64_t c = RoadCellSize;
  constexpr std::int64_t h = RoadCellSize / 2;
  switch (piece.Kind) {
    case RoadAlongX:
      return {{{x, y + h, -1, 0}, {x + c, y + h, 1, 0}}};
    case RoadAlongY:
      return {{{x + h, y, 0, -1}, {x + h, y + c, 0, 1}}};
    case CornerDownRight:
      return {{{x + h, y + 2 * c, 0, 1}, {x + 2 * c, y + h, 1, 0}}};
    case CornerDownLeft:
      return {{{x + c + h, y + 2 * c, 0, 1}, {x, y + h, -1, 0}}};
    case CornerUpLeft:
      return {{{x + c + h, y, 0, -1}, {x, y + c + h, -1, 0}}};
    case CornerUpRight:
      return {{{x + h, y, 0, -1}, {x + 2 * c, y + c + h, 1, 0}}};
    default:
      return {};
  }
}

// The centre is the corner of the 512 square that the road stays away from. Its radius 384 reaches
// both ports: from (512, 512) to (128, 512) is 384. Kinds that are not corners get their piece's
// centre for a straight.
RoadPoint cornerRingCentre(const RoadPiece& piece) {
  constexpr double s = 2.0 * RoadCellSize;
  switch (piece.Kind) {
    case CornerDownRight:
      return {piece.X + s, piece.Y + s};
    case CornerDownLeft:
      return {static_cast<double>(piece.X), piece.Y + s};
    case CornerUpLeft:
      return {static_cast<double>(piece.X), static_cast<double>(piece.Y)};
    case CornerUpRight:
      return {piece.X + s, static_cast<double>(piece.Y)};
    default:
      return {piece.X + RoadHalfWidth, piece.Y + RoadHalfWidth};
  }
}

double middleLineLength(const RoadPiece& piece) {
  if (isCornerPiece(piece.Kind))
    return CornerRingRadius * std::numbers::pi / 2.0;
  return isRoadPiece(piece.Kind) ? static_cast<double>(RoadCellSize) : 0.0;
}

RoadPoint middleLinePoint(const RoadPiece& piece, int entry, double t) {
  if (isCornerPiece(piece.Kind)) {
    const RoadPoint centre = cornerRingCentre(piece);
    const double a = cornerAngleAt(piece, entry, t);
    // Worked value: a CornerDownRight at (0, 0) entered by port 0 at t 0.5 has angle 5pi/4, which
    // gives about (240.5, 240.5).
    return {centre.X + CornerRingRadius * std::cos(a), centre.Y + CornerRingRadius * std::sin(a)};
  }
  const auto ports = roadPiecePorts(piece);
  const RoadPort& from = ports[static_cast<std::size_t>(entry)];
  const RoadPort& to = ports[static_cast<std::size_t>(1 - entry)];
  // A straight is a linear move from the entry port to the exit port.
  return {from.X + (to.X - from.X) * t, from.Y + (to.Y - from.Y) * t};
}

double middleLineHeading(const RoadPiece& piece, int entry, double t) {
  if (isCornerPiece(piece.Kind)) {
    auto [from, to] = cornerAngles(piece);
    if (entry == 1)
      std::swap(from, to);
    const double a = from + (to - from) * t;
    // Along the ring, turning the way the corner turns.
    const double turn = to > from ? 1.0 : -1.0;
    // The tangent of (cos a, sin a) is (-sin a, cos a), flipped when the angle falls. For a
    // CornerDownRight entered by port 0 at t 0, a is pi and the heading is -90 degrees, which is
    // up, away from the bottom port.
    return std::atan2(turn * std::cos(a), -turn * std::sin(a)) * DegreesPerRadian;
  }
  const auto ports = roadPiecePorts(piece);
  const RoadPort& to = ports[static_cast<std::size_t>(1 - entry)];
  // On a straight the heading is the exit port's outward direction. A RoadAlongX entered by port 0
  // gives 0 degrees.
  return std::atan2(static_cast<double>(to.OutY), static_cast<double>(to.OutX)) * DegreesPerRadian;
}

double offsetFromMiddle(const RoadPiece& piece, double x, double y) {
  if (isCornerPiece(piece.Kind)) {
    const RoadPoint centre = cornerRingCentre(piece);
    // On a corner the distance is radial: the distance from the ring centre less the 384 radius.
    return std::abs(std::hypot(x - centre.X, y - centre.Y) - CornerRingRadius);
  }
  if (piece.Kind == RoadAlongX)
    return std::abs(y - (piece.Y + RoadHalfWidth));
  // RoadAlongY and any other kind fall through to this branch and are measured across x.
  return std::abs(x - (piece.X + RoadHalfWidth));
}

bool insidePieceSquare(const RoadPiece& piece, double x, double y) {
  const auto size = static_cast<double>(roadPieceSize(piece.Kind));
  // The bounds are closed, so a point on the edge between two joined pieces lies inside both
  // squares.
  return x >= piece.X && x <= piece.X + size && y >= piece.Y && y <= piece.Y + size;
}

bool onPieceRoad(const RoadPiece& piece, double x, double y, double inset) {
  // With inset RoadKerbWidth, a point qualifies only within 116 pixels of the middle, which is
  // AsphaltHalfWidth.
  return isRoadPiece(piece.Kind) && insidePieceSquare(piece, x, y) &&
         offsetFromMiddle(piece, x, y) <= RoadHalfWidth - inset;
}

RoadLoop traceRoadLoop(const std::vector<RoadPiece>& pieces, std::size_t first, int firstExit) {
  RoadLoop loop;
  // Every pair of road pieces is tested once, i before j, so each overlap is reported a single
  // time.
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (!isRoadPiece(pieces[i].Kind))
      continue;
    for (std::size_t j = i + 1; j < pieces.size(); ++j) {
      if (isRoadPiece(pieces[j].Kind) && piecesOverlap(pieces[i], pieces[j])) {
        loop.Problems.push_back("road pieces at " + describePoint(pieces[i].X, pieces[i].Y) +
                                " and " + describePoint(pieces[j].X, pieces[j].Y) + " overlap");
      }
    }
  }

  // Every port, by the point where it lies.
  std::map<std::pair<std::int64_t, std::int64_t>, std::vector<std::pair<std::size_t, int>>> ports;
  // Ports are keyed by their exact integer point, so two ports join only if their coordinates are
  // identical.
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (!isRoadPiece(pieces[i].Kind))
      continue;
    const auto piecePorts = roadPiecePorts(pieces[i]);
    for (int p = 0; p < 2; ++p) {
      ports[{piecePorts[static_cast<std::size_t>(p)].X, piecePorts[static_cast<std::size_t>(p)].Y}]
          .push_back({i, p});
    }
  }
  // The partner of each port: the one other port at the same point that
  // faces it.
  auto partner = [&](std::size_t piece, int port) -> std::pair<std::size_t, int> {
    const RoadPort own = roadPiecePorts(pieces[piece])[static_cast<std::size_t>(port)];
    for (const auto& [other, otherPort] : ports[{own.X, own.Y}]) {
      if (other == piece)
        continue;
      const RoadPort facing = roadPiecePorts(pieces[other])[static_cast<std::size_t>(otherPort)];
      // Only an opposite outward direction makes a partner; two ports at one point that face the
      // same way do not join.
      if (facing.OutX == -own.OutX && facing.OutY == -own.OutY)
        return {other, otherPort};
    }
    // A piece index of pieces.size() means no partner, and callers test for that value.
    return {pieces.size(), 0};
  };
  for (const auto& [point, here] : ports) {
    if (here.size() > 2) {
      loop.Problems.push_back(std::to_string(here.size()) + " road ends meet at " +
                              describePoint(point.first, point.second));
    }
  }
  bool deadEnd = false;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (!isRoadPiece(pieces[i].Kind))
      continue;
    for (int p = 0; p < 2; ++p) {
      if (partner(i, p).first == pieces.size()) {
        const RoadPort port = roadPiecePorts(pieces[i])[static_cast<std::size_t>(p)];
        loop.Problems.push_back("the road ends at " + describePoint(port.X, port.Y));
        deadEnd = true;
      }
    }
  }
  // This start check comes after the overlap, junction and dead-end scans, so those problems are
  // still reported when the start is invalid.
  if (first >= pieces.size() || !isRoadPiece(pieces[first].Kind)) {
    loop.Problems.push_back("there is no road to start from");
    return loop;
  }
  // Walking a road with a dead end would reach the no-partner index pieces.size(), which lies
  // outside visited.
  if (deadEnd)
    return loop;

  std::vector<bool> visited(pieces.size(), false);
  // The walk enters the first piece by the port opposite firstExit, so it leaves that piece by
  // firstExit.
  LoopStep step{first, 1 - firstExit};
  // Each port here has a partner, so every step lands on a real piece, and the walk stops at the
  // first piece it sees twice.
  while (!visited[step.Piece]) {
    visited[step.Piece] = true;
    loop.Steps.push_back(step);
    const auto [next, nextPort] = partner(step.Piece, 1 - step.Entry);
    step = {next, nextPort};
  }
  // The loop is closed only if the repeat is the first piece entered by its original port. Running
  // into another piece first, or coming back in the other way, is reported instead.
  if (step.Piece != first || step.Entry != 1 - firstExit) {
    loop.Problems.push_back("the road does not close into a loop");
  }
  // A piece the walk never visited, such as one on a second, separate circuit, is reported by its
  // corner.
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (isRoadPiece(pieces[i].Kind) && !visited[i]) {
      loop.Problems.push_back("the road piece at " + describePoint(pieces[i].X, pieces[i].Y) +
                              " is not on the loop");
    }
  }
  return loop;
}

std::string describePoint(double x, double y) {
  const auto whole = [](double v) {
    // Rounds to the nearest whole number; for example, 1023.6 prints as 1024.
    return std::to_string(static_cast<long long>(std::lround(v)));
  };
  return "x " + whole(x) + ", y " + whole(y);
}
