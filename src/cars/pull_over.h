#pragma once
// Where a finished opponent parks. A car that stops where it finishes stands
// on the racing line, often just before the first bend, and the cars still
// racing drive into it; so a finished car rolls on along its path and pulls
// over to the edge of a straight, on the side away from the path, and stops
// there. The finishers park one after another along the road, a car's length
// and more apart, the later ones passing the parked ones on the racing
// line's side.
//
// The spot is plain geometry of the race as it stands: the path (the
// waypoints in driving order) and the straight road pieces (the sprites that
// count as road and draw a straight). It is chosen once, when the car has
// finished, and is the same for the same race every time.
#include <cstdint>
#include <optional>
#include <span>

class TRaceState;

struct TPullOverSpot {
  // The spot, relative to waypoint 1: the waypoints scroll with the world,
  // so the spot stays on the ground.
  double DX = 0.0;
  double DY = 0.0;
  // The path's leg from the waypoint before this one to this one passes the
  // spot: the car follows the path up to that leg, then drives to the spot.
  std::int32_t Waypoint = 1;
};

// A car parks at least this far along the path from where it finished, and
// further when it needs more road to stop...
inline constexpr double PullOverRollOn = 400.0;
// ...this far from every leg of the path (its centre's distance)...
inline constexpr double PullOverClearance = 70.0;
// ...and this far from the spot of any other finisher.
inline constexpr double PullOverGap = 140.0;

// The spot of a car of width `carWidth` whose centre is at (x, y) on the way
// to waypoint `target`: the first spot along the path, one lap at most, at
// least `rollOn` (PullOverRollOn or more) along it, that lies on a straight
// piece running along the path, its car's length of straight before and
// after it, inside the kerb by half the car's width and a little more, on
// the side of the road away from the path, PullOverClearance from every leg
// of it and PullOverGap from every spot in `taken` (the other finishers').
// Nothing when the path has fewer than two waypoints or no such spot.
std::optional<TPullOverSpot> pullOverSpot(const TRaceState& world, double x, double y,
                                          std::int32_t target, double carWidth, double rollOn,
                                          std::span<const TPullOverSpot> taken);
