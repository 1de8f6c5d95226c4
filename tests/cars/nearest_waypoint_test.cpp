// The measure along the track picks its waypoint from squared distances and
// measures only the nearest few with std::hypot. The pick must be the one
// measuring every waypoint with std::hypot makes, ties and all, or race
// places would come out differently.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "cars/race_places.h"

namespace {

// The first waypoint of the least std::hypot distance below 6 000 000.
std::int32_t nearestByEveryHypot(const TWaypointTable& waypoints, std::int32_t count, double x,
                                 double y) {
  std::int32_t nearest = 1;
  double best = 6000000.0;
  for (std::int32_t i = 1; i <= count; ++i) {
    const TWaypoint& w = waypoints[static_cast<std::size_t>(i)];
    const double distance = std::hypot(x - w.X, y - w.Y);
    if (distance < best) {
      nearest = i;
      best = distance;
    }
  }
  return nearest;
}

TEST(NearestWaypoint, ThePickIsTheOneEveryWaypointsHypotMakes) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int picks = 0;
  int notFirst = 0;
  for (int table = 0; table < 300; ++table) {
    TWaypointTable waypoints{};
    const std::int32_t count = 2 + static_cast<std::int32_t>(unit(random) * 80);
    // Waypoints on a grid, so many lie at exactly equal distances from a
    // point, and some twice on one spot.
    for (std::int32_t i = 1; i <= count; ++i) {
      waypoints[static_cast<std::size_t>(i)] = {std::floor(unit(random) * 20) * 100,
                                                std::floor(unit(random) * 20) * 100, i, 0};
    }
    for (int p = 0; p < 60; ++p) {
      // Grid points and midpoints tie often; the rest fall anywhere.
      const bool onGrid = p % 2 == 0;
      const double x = onGrid ? std::floor(unit(random) * 40) * 50 : unit(random) * 2400 - 200;
      const double y = onGrid ? std::floor(unit(random) * 40) * 50 : unit(random) * 2400 - 200;
      const std::int32_t expected = nearestByEveryHypot(waypoints, count, x, y);
      ASSERT_EQ(nearestWaypoint(waypoints, count, x, y), expected)
          << "(" << x << ", " << y << ") among " << count << " waypoints";
      ++picks;
      if (expected != 1)
        ++notFirst;
    }
  }
  EXPECT_GT(notFirst, picks / 2);
}

TEST(NearestWaypoint, FarAndUnusualPointsPickAsEveryWaypointsHypotDoes) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TWaypointTable waypoints{};
  waypoints[1] = {7e6, 0, 1, 0};
  waypoints[2] = {1e200, 1e200, 2, 0};
  waypoints[3] = {-5e6, 1, 3, 0};
  waypoints[4] = {nan, 0, 4, 0};
  waypoints[5] = {300, 400, 5, 0};
  for (std::int32_t count = 1; count <= 5; ++count) {
    for (const double x : {0.0, 1e7, -1e7, 1e200, 3e200, inf, -inf, nan}) {
      for (const double y : {0.0, 1e200, nan}) {
        EXPECT_EQ(nearestWaypoint(waypoints, count, x, y),
                  nearestByEveryHypot(waypoints, count, x, y))
            << "(" << x << ", " << y << ") among " << count;
      }
    }
  }
}

}  // namespace
