/*
 * Tests PrepareWaypoints and shiftWaypoints on fixed tables used from index 1. PrepareWaypoints
 * sorts the first `count` waypoints by Order, keeping file order among equal orders, and fills the
 * distance table with the path length up to each waypoint in tens of pixels; the count is held
 * inside the table. shiftWaypoints moves only the waypoints in use. Tables holds one set of tables
 * with zeroed entries, and withWaypoints fills it from slot 1 upward.
 */
#include "race/race_tables.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

struct Tables {
  TWaypointTable waypoints{};
  std::int32_t count = 0;
  TPathDistanceTable distance{};
};

Tables withWaypoints(std::initializer_list<TWaypoint> list) {
  Tables t;
  for (const TWaypoint& w : list)
    t.waypoints[static_cast<std::size_t>(++t.count)] = w;
  return t;
}

TEST(PrepareWaypoints, SortsByOrderAndMeasuresThePathInTensOfPixels) {
  // Read in the order 3, 1, 2.
  Tables t = withWaypoints({{30, 100, 3, 4}, {0, 0, 1, 0}, {30, 40, 2, 2}});
  PrepareWaypoints(t.waypoints, t.count, t.distance);
  EXPECT_EQ(t.waypoints[1].Order, 1);
  EXPECT_EQ(t.waypoints[2].Order, 2);
  EXPECT_EQ(t.waypoints[3].Order, 3);
  // Whole records move: each keeps its own position and kind.
  EXPECT_EQ(t.waypoints[2].X, 30.0);
  EXPECT_EQ(t.waypoints[2].Y, 40.0);
  EXPECT_EQ(t.waypoints[2].Kind, 2);
  EXPECT_EQ(t.waypoints[3].Kind, 4);
  // Once sorted, the path runs (0, 0), (30, 40), (30, 100). The first leg is 50 px, so 5.0; the
  // second is 60 px more, so 11.0. Entry 4, past the count, stays 0.
  EXPECT_DOUBLE_EQ(t.distance[1], 0.0);
  EXPECT_DOUBLE_EQ(t.distance[2], 5.0);
  EXPECT_DOUBLE_EQ(t.distance[3], 11.0);
  EXPECT_EQ(t.distance[4], 0.0);
}

TEST(PrepareWaypoints, EqualOrdersKeepTheirFileOrder) {
  // Enough waypoints that a sort which is only stable for short runs shows it:
  // 60 waypoints of orders 3, 2, 1, 3, 2, 1, ... with X counting up in file
  // order.
  Tables t;
  for (std::int32_t i = 1; i <= 60; ++i) {
    t.waypoints[static_cast<std::size_t>(i)] = {static_cast<double>(i), 0.0, 3 - (i - 1) % 3, 0};
  }
  t.count = 60;
  PrepareWaypoints(t.waypoints, t.count, t.distance);
  // Within each order, X must rise as it did in file order.
  for (std::size_t i = 2; i <= 60; ++i) {
    const TWaypoint& previous = t.waypoints[i - 1];
    const TWaypoint& current = t.waypoints[i];
    ASSERT_LE(previous.Order, current.Order) << i;
    if (previous.Order == current.Order) {
      EXPECT_LT(previous.X, current.X) << "order " << current.Order << " at " << i;
    }
  }
}

TEST(PrepareWaypoints, SingleWaypointHasALapOfNoLength) {
  Tables t = withWaypoints({{300, 400, 9, 1}});
  // Filling the distances with 77 shows that PrepareWaypoints writes entries 1 and 2; entry 2, one
  // past the count, becomes 0 as well.
  t.distance.fill(77.0);
  PrepareWaypoints(t.waypoints, t.count, t.distance);
  EXPECT_EQ(t.waypoints[1].X, 300.0);
  EXPECT_EQ(t.distance[1], 0.0);
  EXPECT_EQ(t.distance[2], 0.0);
}

TEST(PrepareWaypoints, LeavesEntriesPastTheCountAlone) {
  Tables t = withWaypoints({{0, 0, 2, 0}, {10, 0, 1, 0}});
  t.waypoints[3] = {99, 99, 0, 0};  // a left-over, not part of this path
  PrepareWaypoints(t.waypoints, t.count, t.distance);
  EXPECT_EQ(t.waypoints[1].X, 10.0);
  EXPECT_EQ(t.waypoints[3].X, 99.0);
  EXPECT_EQ(t.waypoints[3].Order, 0);
}

// Orders run MaxWaypoints − 1 down to 0, with Y = 10 × Order. A count of 100000 is held to
// MaxWaypoints, so every entry is sorted and each step adds 10 px, which is 1.0, making the last
// distance MaxWaypoints − 1. A negative count sorts nothing and leaves distance 1 at 0.
TEST(PrepareWaypoints, CountOutsideTheTableStaysInsideIt) {
  Tables t;
  for (std::int32_t i = 1; i <= MaxWaypoints; ++i) {
    t.waypoints[static_cast<std::size_t>(i)] = {0.0, 10.0 * (MaxWaypoints - i), MaxWaypoints - i,
                                                0};
  }
  PrepareWaypoints(t.waypoints, 100000, t.distance);
  EXPECT_EQ(t.waypoints[1].Order, 0);
  EXPECT_EQ(t.waypoints[MaxWaypoints].Order, MaxWaypoints - 1);
  EXPECT_DOUBLE_EQ(t.distance[MaxWaypoints], MaxWaypoints - 1.0);

  Tables none = withWaypoints({{5, 5, 1, 0}});
  PrepareWaypoints(none.waypoints, -4, none.distance);
  EXPECT_EQ(none.waypoints[1].X, 5.0);
  EXPECT_EQ(none.distance[1], 0.0);
}

TEST(ShiftWaypoints, MovesOnlyTheWaypointsInUse) {
  // The player's slot at (1000, 2000) is brought under the car at (396, 321).
  Tables t = withWaypoints({{1000, 2000, 1, 0}, {0, 0, 2, 0}});
  t.waypoints[3] = {7, 7, 0, 0};
  // The shift is the car's position minus the slot's: (396 − 1000, 321 − 2000) = (−604, −1679).
  // Waypoint 2 at (0, 0) lands exactly there.
  shiftWaypoints(t.waypoints, t.count, 396 - 1000, 321 - 2000);
  EXPECT_EQ(t.waypoints[1].X, 396.0);
  EXPECT_EQ(t.waypoints[1].Y, 321.0);
  EXPECT_EQ(t.waypoints[2].X, -604.0);
  EXPECT_EQ(t.waypoints[2].Y, -1679.0);
  // Entry 3, past the count, and entry 0, below the range used, keep their values.
  EXPECT_EQ(t.waypoints[3].X, 7.0);
  EXPECT_EQ(t.waypoints[0].X, 0.0);
}

}  // namespace
