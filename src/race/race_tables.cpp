/*
 * Keeps waypoint indexes inside the fixed 1-based tables while the path is stepped, sorted,
 * measured and shifted. Each routine bounds the count before indexing.
 */
#include "race/race_tables.h"

#include <algorithm>
#include <cmath>

std::int32_t boundedWaypointCount(std::int32_t WaypointCount) {
  return std::clamp(WaypointCount, std::int32_t{0}, MaxWaypoints);
}

std::int32_t nextWaypoint(std::int32_t Current, std::int32_t WaypointCount) {
  const std::int32_t count = boundedWaypointCount(WaypointCount);
  if (count == 0)
    return 0;
  // With 5 waypoints, 3 gives 4, 5 wraps to 1, and 0 or 9 also give 1.
  return Current >= 1 && Current < count ? Current + 1 : 1;
}

void PrepareWaypoints(TWaypointTable& Waypoints, std::int32_t WaypointCount,
                      TPathDistanceTable& PathDistance) {
  const std::int32_t count = boundedWaypointCount(WaypointCount);
  const auto first = Waypoints.begin() + 1;
  // Entry 0 stays out of the sort, which starts at index 1.
  std::stable_sort(first, first + count,
                   [](const TWaypoint& a, const TWaypoint& b) { return a.Order < b.Order; });
  PathDistance.fill(0.0);
  // PathDistance[1] stays 0, and each leg adds its length over ten, so a leg from (0,0) to
  // (30,40), 50 pixels, adds 5.
  for (std::int32_t i = 2; i <= count; ++i) {
    const TWaypoint& from = Waypoints[static_cast<std::size_t>(i - 1)];
    const TWaypoint& to = Waypoints[static_cast<std::size_t>(i)];
    const double dx = to.X - from.X;
    const double dy = to.Y - from.Y;
    PathDistance[static_cast<std::size_t>(i)] =
        PathDistance[static_cast<std::size_t>(i - 1)] + std::sqrt(dx * dx + dy * dy) / 10.0;
  }
}

void shiftWaypoints(TWaypointTable& Waypoints, std::int32_t WaypointCount, double DX, double DY) {
  const std::int32_t count = boundedWaypointCount(WaypointCount);
  for (std::int32_t i = 1; i <= count; ++i) {
    TWaypoint& waypoint = Waypoints[static_cast<std::size_t>(i)];
    waypoint.X += DX;
    waypoint.Y += DY;
  }
}
