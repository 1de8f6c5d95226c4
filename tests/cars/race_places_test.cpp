/*
 * Checks the track-progress measure and the place rules. Path fills a waypoint table from index 1,
 * lets PrepareWaypoints write each waypoint's running distance, and asks trackProgressAt for the
 * progress of a point. raceProgress then adds the laps, playerPlace and opponentPlace rank the
 * progress values, and the measure and place functions write those results into the race and its
 * cars. The last test moves the waypoints by the player's world shift and push.
 */
#include "cars/race_places.h"

#include <gtest/gtest.h>

#include <vector>

#include "cars/car_world.h"

using car_testing::CarWorld;

namespace {

struct Path {
  TWaypointTable waypoints{};
  TPathDistanceTable distances{};
  std::int32_t count = 0;

  explicit Path(std::initializer_list<std::pair<double, double>> points) {
    for (const auto& [x, y] : points) {
      ++count;
      // Each waypoint's third field is its own index, and slot 0 is left empty.
      waypoints[static_cast<std::size_t>(count)] = {x, y, count, 0};
    }
    PrepareWaypoints(waypoints, count, distances);
  }
  double at(double x, double y) const { return trackProgressAt(waypoints, count, distances, x, y); }
};

struct Case {
  const char* what;
  double x;
  double y;
  double progress;
};

}  // namespace

TEST(RaceProgress, TheMeasureAlongStraightSides) {
  // Path distances 0, 20, 40, 60, 100; the closing leg back to waypoint 1 is
  // 200 long.
  const Path path({{0, 0}, {200, 0}, {400, 0}, {400, 200}, {0, 200}});
  // Running distances are one tenth of the leg lengths: legs of 200 add 20 each and the 400 leg
  // adds 40, so waypoint 5 stands at 100.
  ASSERT_DOUBLE_EQ(path.distances[5], 100);
  // Worked cases: (150, 0) is 50 short of waypoint 2, giving 20 - 50/10 = 15; (0, 150) is 50 along
  // the closing leg from waypoint 5, giving 100 + 5.
  const Case cases[] = {
      {"half way from 1 to 2: the tie keeps waypoint 1", 100, 0, 10},
      {"nearer 2 but short of it: its distance minus the way left", 150, 0, 20 - 5},
      {"past 2 on the way to 3", 250, 0, 20 + 5},
      {"exactly between 3 and 4 on a 200 side", 400, 100, 40 + 10},
      {"off the line, tie between 2 and 3", 300, 100, 20 + 10},
      {"before waypoint 1", -30, 0, -3},
      {"nearest the last waypoint: on toward waypoint 1", 0, 150, 100 + 5},
      {"beside the closing leg, nearer waypoint 1", 0, 20, 0},
      {"behind waypoint 1", -20, 20, 0 - 2},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(path.at(c.x, c.y), c.progress, 1e-9) << c.what;
}

TEST(RaceProgress, TheMeasureAlongASlopedSideUsesTheFootOfThePerpendicular) {
  // A side of length 500 from (0, 0) to (300, 400), then on to (600, 0).
  const Path path({{0, 0}, {300, 400}, {600, 0}});
  // The point 200 along the side is (120, 160); a step of 20 along the perpendicular (0.8, -0.6)
  // gives (136, 148), which still measures 200/10 = 20. (360, 320) is 100 along the second side,
  // giving 50 + 10.
  const Case cases[] = {
      {"20 to the side of the point 200 along", 136, 148, 20},
      {"20 to the other side", 104, 172, 20},
      {"before waypoint 1 on the extended line", -60, -80, -10},
      {"past waypoint 2 on the next side", 360, 320, 50 + 10},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(path.at(c.x, c.y), c.progress, 1e-9) << c.what;
}

TEST(RaceProgress, OneWaypointFallsBackToTheVerticalRuleAndNoneMeasuresZero) {
  const Path one({{100, 100}});
  // With a single waypoint only the vertical offset counts: 40 below gives -4 and level gives 0,
  // whatever the horizontal offset; an empty path measures 0.
  EXPECT_DOUBLE_EQ(one.at(130, 140), -4);
  EXPECT_DOUBLE_EQ(one.at(130, 100), 0);
  const Path none({});
  EXPECT_DOUBLE_EQ(none.at(130, 140), 0);
}

TEST(RaceProgress, TheTotalAddsOneLapPerLapDonePlusOne) {
  EXPECT_DOUBLE_EQ(raceProgress(0, 100, 15), 115);
  EXPECT_DOUBLE_EQ(raceProgress(2, 100, 15), 315);
  // The total is (laps + 1) × lap length + progress, so 2 × 80.5 - 3 = 158.
  EXPECT_DOUBLE_EQ(raceProgress(1, 80.5, -3), 158);
}

TEST(RacePlaces, PlacesCountTheCarsStrictlyAhead) {
  const std::vector<double> none;
  // A place is one plus the number of cars strictly ahead, so tied cars share the better place.
  EXPECT_EQ(playerPlace(10, none), 1);
  const std::vector<double> opponents = {60, 50, 40};
  EXPECT_EQ(playerPlace(70, opponents), 1);
  EXPECT_EQ(playerPlace(50, opponents), 2) << "a tie shares the better place";
  EXPECT_EQ(playerPlace(0, opponents), 4);

  const std::vector<double> tied = {60, 50, 50};
  EXPECT_EQ(opponentPlace(0, tied, 10), 1);
  EXPECT_EQ(opponentPlace(1, tied, 10), 2);
  EXPECT_EQ(opponentPlace(2, tied, 10), 2);
  // opponentPlace counts the other opponents strictly ahead, plus the player when strictly ahead:
  // opponent 1 at 50 with the player at 55 has 60 and 55 ahead of it, so it is third.
  EXPECT_EQ(opponentPlace(1, tied, 55), 3);
  EXPECT_EQ(opponentPlace(1, tied, 50), 2) << "the player level with it is not ahead";
  EXPECT_EQ(opponentPlace(0, tied, 70), 2);
}

TEST(RacePlaces, CarsMeasureThemselvesAndOnlyOpponentsInTheRaceCount) {
  CarWorld world;
  world.setWaypoints({{0, 321}, {1000, 321}});
  TPlayer& player = world.addPlayer();
  TEnemyCar& first = world.addOpponent(400, 321);
  TEnemyCar& second = world.addOpponent(200, 321);
  // A leftover from an earlier race beyond the opponents in use.
  world.race().OpponentProgress[5] = 1.0e9;
  player.LapsDone = 1;
  measurePlayerProgress(world.race(), player);
  measureOpponentProgress(world.race(), first);
  measureOpponentProgress(world.race(), second);
  // The player's centre x of 396 on the 1000-long first leg gives 39.6, and opponents at 400 and
  // 200 give 40 and 20. Opponents at lap 0 get one lap of 100 added; the player, with LapsDone 1,
  // gets two.
  EXPECT_DOUBLE_EQ(player.TrackProgress, 39.6);
  EXPECT_DOUBLE_EQ(world.race().PlayerProgress[0], 2 * 100 + 39.6);
  EXPECT_DOUBLE_EQ(world.race().OpponentProgress[0], 100 + 40);
  EXPECT_DOUBLE_EQ(world.race().OpponentProgress[1], 100 + 20);
  placePlayer(world.race(), player);
  placeOpponent(world.race(), first);
  placeOpponent(world.race(), second);
  EXPECT_EQ(player.RacePlace, 1);
  EXPECT_EQ(first.RacePlace, 2);
  EXPECT_EQ(second.RacePlace, 3);
}

TEST(RacePlaces, WaypointsMoveWithTheWorldOncePerFrame) {
  CarWorld world;
  world.setWaypoints({{10, 20}, {30, 40}});
  world.race().ShiftWaypointsWithWorld();
  // With no player in the race, the waypoints stay put.
  EXPECT_DOUBLE_EQ(world.race().Waypoints[1].X, 10) << "no race, no shift";
  TPlayer& player = world.addPlayer();
  player.WorldShiftX = -3;
  player.WorldShiftY = 2;
  player.PushX = 0.5;
  player.PushY = 0.25;
  world.race().ShiftWaypointsWithWorld();
  // Each waypoint moves by shift plus push: 10 - 3 + 0.5 = 7.5 and 20 + 2 + 0.25 = 22.25.
  EXPECT_DOUBLE_EQ(world.race().Waypoints[1].X, 7.5);
  EXPECT_DOUBLE_EQ(world.race().Waypoints[1].Y, 22.25);
  EXPECT_DOUBLE_EQ(world.race().Waypoints[2].X, 27.5);
  EXPECT_DOUBLE_EQ(world.race().Waypoints[2].Y, 42.25);
  // Waypoint 3 lies past the count of 2 and keeps its zero.
  EXPECT_DOUBLE_EQ(world.race().Waypoints[3].X, 0) << "past the count nothing moves";
}
