#include "cars/pull_over.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "race/angles.h"
#include "race/geometry.h"
#include "race/race_state.h"
#include "race/track_road.h"

namespace {

// The path is walked in steps of this many pixels.
constexpr double kPullOverStep = 16.0;
// Beyond the kerb, half the car's width and this much more.
constexpr double kPullOverKerbMargin = 8.0;
// The straight runs on this far before and after the parked car's centre.
constexpr double kPullOverHalfLength = 60.0;
// A leg of the path counts as running along a straight within this angle.
const double kPullOverAlong = std::cos(25.0 * RadiansPerDegree);

// A straight road piece as the race lays it: its square on the screen and
// the axis the road runs along.
struct PullOverPiece {
  double Left = 0.0;
  double Top = 0.0;
  double Size = 0.0;
  bool AlongX = true;

  bool holds(double x, double y) const {
    return x >= Left && x <= Left + Size && y >= Top && y <= Top + Size;
  }
};

std::vector<PullOverPiece> straightPieces(const TRaceState& world) {
  std::vector<PullOverPiece> pieces;
  const TOmegaSprite& engine = world.Sprites();
  for (int i = 0; i < engine.Count(); ++i) {
    const TSprite* sprite = engine.Items(i);
    if ((sprite->Traits & CountsAsRoad) == 0 || sprite->Width != RoadCellSize ||
        sprite->Height != RoadCellSize) {
      continue;
    }
    if (sprite->Name == "roadstr" || sprite->Name == "roadstrvert")
      pieces.push_back({sprite->X, sprite->Y, RoadCellSize, sprite->Name == "roadstr"});
  }
  return pieces;
}

const PullOverPiece* pieceAt(const std::vector<PullOverPiece>& pieces, double x, double y,
                             bool alongX) {
  for (const PullOverPiece& piece : pieces) {
    if (piece.AlongX == alongX && piece.holds(x, y))
      return &piece;
  }
  return nullptr;
}

double distanceToLeg(double x, double y, const TWaypoint& a, const TWaypoint& b) {
  const double lx = b.X - a.X;
  const double ly = b.Y - a.Y;
  const double length2 = lx * lx + ly * ly;
  const double t =
      length2 > 0.0 ? std::clamp(((x - a.X) * lx + (y - a.Y) * ly) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(x - (a.X + t * lx), y - (a.Y + t * ly));
}

struct PullOverPath {
  const TRaceState& world;
  std::int32_t count;

  const TWaypoint& at(std::int32_t i) const { return world.Waypoints[static_cast<std::size_t>(i)]; }
  std::int32_t before(std::int32_t i) const { return i > 1 ? i - 1 : count; }

  double distance(double x, double y) const {
    double nearest = std::numeric_limits<double>::max();
    for (std::int32_t i = 1; i <= count; ++i)
      nearest = std::min(nearest, distanceToLeg(x, y, at(before(i)), at(i)));
    return nearest;
  }
};

// The spot beside point (px, py) of a leg running along (dx, dy): on the
// straight under the point, at its edge away from the path; nothing when
// there is none there or it is too near the path.
std::optional<TCornerPoint> spotBeside(const std::vector<PullOverPiece>& pieces,
                                       const PullOverPath& path, double px, double py, double dx,
                                       double dy, double carWidth) {
  const bool alongX = std::abs(dx) >= std::abs(dy);
  if (std::max(std::abs(dx), std::abs(dy)) < kPullOverAlong)
    return std::nullopt;
  const PullOverPiece* piece = pieceAt(pieces, px, py, alongX);
  if (piece == nullptr)
    return std::nullopt;
  const double inset = RoadKerbWidth + carWidth / 2.0 + kPullOverKerbMargin;
  const double low = (alongX ? piece->Top : piece->Left) + inset;
  const double high = (alongX ? piece->Top : piece->Left) + piece->Size - inset;
  const double across = alongX ? py : px;
  const double edge = across - low >= high - across ? low : high;
  const TCornerPoint spot = alongX ? TCornerPoint{px, edge} : TCornerPoint{edge, py};
  const double ax = alongX ? kPullOverHalfLength : 0.0;
  const double ay = alongX ? 0.0 : kPullOverHalfLength;
  if (pieceAt(pieces, spot.X + ax, spot.Y + ay, alongX) == nullptr ||
      pieceAt(pieces, spot.X - ax, spot.Y - ay, alongX) == nullptr) {
    return std::nullopt;
  }
  if (path.distance(spot.X, spot.Y) < PullOverClearance)
    return std::nullopt;
  return spot;
}

}  // namespace

std::optional<TPullOverSpot> pullOverSpot(const TRaceState& world, double x, double y,
                                          std::int32_t target, double carWidth, double rollOn,
                                          std::span<const TPullOverSpot> taken) {
  const PullOverPath path{world, boundedWaypointCount(world.WaypointCount)};
  if (path.count < 2)
    return std::nullopt;
  if (target < 1 || target > path.count)
    target = 1;
  const std::vector<PullOverPiece> pieces = straightPieces(world);
  const TWaypoint& anchor = path.at(1);

  // From the car's place on its leg, along the path for one lap.
  std::int32_t to = target;
  const TWaypoint* a = &path.at(path.before(to));
  double along = 0.0;
  {
    const double lx = path.at(to).X - a->X;
    const double ly = path.at(to).Y - a->Y;
    const double length = std::hypot(lx, ly);
    if (length > 0.0)
      along = std::clamp(((x - a->X) * lx + (y - a->Y) * ly) / length, 0.0, length);
  }
  double walked = -along;
  const auto isFree = [&](double dx, double dy) {
    return std::none_of(taken.begin(), taken.end(), [&](const TPullOverSpot& other) {
      return std::hypot(other.DX - dx, other.DY - dy) < PullOverGap;
    });
  };
  for (std::int32_t leg = 0; leg <= path.count; ++leg) {
    const TWaypoint& b = path.at(to);
    const double length = std::hypot(b.X - a->X, b.Y - a->Y);
    if (length > 0.0) {
      const double dx = (b.X - a->X) / length;
      const double dy = (b.Y - a->Y) / length;
      for (double t = along; t < length; t += kPullOverStep) {
        const double distance = walked + t;
        if (distance < std::max(rollOn, PullOverRollOn))
          continue;
        const std::optional<TCornerPoint> spot =
            spotBeside(pieces, path, a->X + dx * t, a->Y + dy * t, dx, dy, carWidth);
        if (spot && isFree(spot->X - anchor.X, spot->Y - anchor.Y))
          return TPullOverSpot{spot->X - anchor.X, spot->Y - anchor.Y, to};
      }
    }
    walked += length;
    along = 0.0;
    a = &b;
    to = nextWaypoint(to, path.count);
  }
  return std::nullopt;
}
