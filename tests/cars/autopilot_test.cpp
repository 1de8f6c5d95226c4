/*
 * These tests build a CarWorld, set its waypoints and add a started player, whose controls are
 * enabled and whose ground probes all read on-road. They step a TAutopilot once per frame and hand
 * its TCarInput to the race, as the race's frame does. They check that it presses nothing without
 * a car, that it steers toward its target, brakes when the target is far off its heading, and
 * moves from one waypoint to the next. They also check that it releases every key when the
 * controls go off, backs out when stuck, drives a loop, and keeps its target index inside the
 * table.
 */
#include "cars/autopilot.h"

#include <gtest/gtest.h>

#include "cars/car_world.h"
#include "cars/ground_point.h"

using car_testing::CarWorld;

namespace {

TPlayer& startedPlayer(CarWorld& world, double heading = 0) {
  TPlayer& player = world.addPlayer(0, heading);
  player.ControlsEnabled = true;
  // Every ground probe is put on the road, so the car's handling is on-road from the first frame.
  for (TGroundPoint* probe : player.GroundProbes)
    probe->OnRoad = true;
  return player;
}

// The autopilot's input for the frame, handed to the world as the race's
// frame hands it over.
TCarInput step(CarWorld& world, TAutopilot& pilot) {
  const TCarInput input = pilot.Step();
  world.race().GiveInput(input);
  return input;
}

}  // namespace

// The first step has no player at all. The second has a player added without enabling controls,
// and still nothing is pressed.
TEST(Autopilot, WithoutACarOrBeforeTheStartItPressesNothing) {
  CarWorld world;
  world.setWaypoints({{900, 321}});
  TAutopilot pilot(world.race());
  EXPECT_EQ(step(world, pilot), TCarInput{});
  world.addPlayer();
  EXPECT_EQ(step(world, pilot), TCarInput{});
}

TEST(Autopilot, ItSteersTowardTheTargetWithTheArrowKeys) {
  struct Case {
    std::pair<double, double> target;
    bool right;
    bool left;
  };
  // The car points along +x from (396, 321).
  const Case cases[] = {
      {{900, 321}, false, false}, {{900, 600}, true, false}, {{900, 50}, false, true}};
  for (const Case& c : cases) {
    CarWorld world;
    world.setWaypoints({c.target});
    TPlayer& player = startedPlayer(world);
    player.Speed = 2;
    TAutopilot pilot(world.race());
    const TCarInput input = step(world, pilot);
    EXPECT_TRUE(input.Held(TCarAction::Accelerate));
    EXPECT_FALSE(input.Held(TCarAction::Brake));
    // A target level with the car needs no steering; one at y 600 gives right and one at y 50
    // gives left.
    EXPECT_EQ(input.Held(TCarAction::SteerRight), c.right) << c.target.second;
    EXPECT_EQ(input.Held(TCarAction::SteerLeft), c.left) << c.target.second;
    // The keys act through the player's own keyboard step.
    const double heading = player.Heading;
    player.Move();
    // One keyboard step turns the heading by 1.7 either way and sets the thrust to 0.045 for
    // acceleration.
    EXPECT_DOUBLE_EQ(player.Heading - heading, c.right ? 1.7 : c.left ? -1.7 : 0.0);
    EXPECT_DOUBLE_EQ(player.Thrust, 0.045);
  }
}

// The target lies straight below the car, at right angles to its heading, so at speed 6 it brakes,
// and Move turns that into a thrust of -0.025.
TEST(Autopilot, ItBrakesForATargetFarOffTheHeadingAndLetsGoAfterwards) {
  CarWorld world;
  world.setWaypoints({{396, 900}});
  TPlayer& player = startedPlayer(world);
  player.Speed = 6;
  TAutopilot pilot(world.race());
  TCarInput input = step(world, pilot);
  EXPECT_TRUE(input.Held(TCarAction::Brake));
  EXPECT_FALSE(input.Held(TCarAction::Accelerate));
  player.Move();
  EXPECT_DOUBLE_EQ(player.Thrust, -0.025);
  // Once slow enough it accelerates again: the brake goes up as a player's
  // key would, released for the keyboard step to see.
  player.Speed = 1;
  input = step(world, pilot);
  EXPECT_TRUE(input.Held(TCarAction::Accelerate));
  EXPECT_FALSE(input.Held(TCarAction::Brake));
  EXPECT_TRUE(input.Released(TCarAction::Brake));
  player.Move();
  // After Move the brake's release has been used, so the world's input no longer reports it.
  EXPECT_FALSE(world.input().Released(TCarAction::Brake));
}

// The first waypoint at (450, 330) is close enough to count as reached on the first step, so the
// target becomes 2; targets are counted from 1.
TEST(Autopilot, ItMovesOnFromAReachedOrPassedWaypoint) {
  CarWorld world;
  world.setWaypoints({{450, 330}, {1500, 321}, {1500, 900}, {396, 900}});
  startedPlayer(world);
  TAutopilot pilot(world.race());
  step(world, pilot);
  EXPECT_EQ(pilot.TargetWaypoint(), 2);
  // Driven past waypoint 2 on the way to 3, outside the reached square.
  for (std::size_t i = 1; i <= 4; ++i)
    world.race().Waypoints[i].X -= 1300;
  world.race().Waypoints[3].X += 1400;
  step(world, pilot);
  EXPECT_EQ(pilot.TargetWaypoint(), 3);
  step(world, pilot);
  EXPECT_EQ(pilot.TargetWaypoint(), 3) << "a far waypoint stays the target";
}

// Turning the controls off must release the throttle and the steering it was holding, as a player
// letting go would.
TEST(Autopilot, ItLetsGoOfEveryKeyWhenTheControlsGoOff) {
  CarWorld world;
  world.setWaypoints({{900, 600}});
  TPlayer& player = startedPlayer(world);
  player.Speed = 2;
  TAutopilot pilot(world.race());
  ASSERT_TRUE(step(world, pilot).Held(TCarAction::Accelerate));
  player.ControlsEnabled = false;
  const TCarInput input = step(world, pilot);
  for (const TCarAction action :
       {TCarAction::Accelerate, TCarAction::Brake, TCarAction::SteerLeft, TCarAction::SteerRight}) {
    EXPECT_FALSE(input.Held(action)) << static_cast<int>(action);
  }
  EXPECT_TRUE(input.Released(TCarAction::Accelerate));
  EXPECT_TRUE(input.Released(TCarAction::SteerRight));
}

// Speed is forced to 0 every frame, so the car seems stuck. It must reverse on some frames but not
// on all 200, so it tries driving forward again too.
TEST(Autopilot, AStuckCarBacksOut) {
  CarWorld world;
  world.setWaypoints({{900, 321}});
  TPlayer& player = startedPlayer(world);
  TAutopilot pilot(world.race());
  int reversing = 0;
  for (int frame = 0; frame < 200; ++frame) {
    const TCarInput input = step(world, pilot);
    player.Speed = 0;
    if (input.Held(TCarAction::Brake))
      ++reversing;
  }
  EXPECT_GT(reversing, 0);
  EXPECT_LT(reversing, 200);
}

// A rectangle of four waypoints. The loop stops after two wraps, seen as the target index going
// down, or after 10000 frames.
TEST(Autopilot, ItDrivesALoopOfWaypointsWithTheKeys) {
  CarWorld world;
  world.setWaypoints({{1200, 321}, {1200, 1400}, {-400, 1400}, {-400, 321}});
  TPlayer& player = startedPlayer(world);
  TAutopilot pilot(world.race());
  int wraps = 0;
  int previous = pilot.TargetWaypoint();
  // Off the road the car levels near 2.7 pixels a frame.
  for (int frame = 0; frame < 10000 && wraps < 2; ++frame) {
    step(world, pilot);
    world.frame();
    if (pilot.TargetWaypoint() < previous)
      ++wraps;
    previous = pilot.TargetWaypoint();
  }
  EXPECT_EQ(wraps, 2);
  EXPECT_GT(player.Speed, 1.0);
}

// With every waypoint under the car and a count of 300, each target is reached as soon as it is
// chosen. The index must still stay between 1 and MaxWaypoints.
TEST(Autopilot, AWaypointCountPastTheTableKeepsItsTargetInTheTable) {
  CarWorld world;
  TPlayer& player = startedPlayer(world);
  player.Speed = 2;
  // Every entry of the table under the car: each target is reached at once.
  for (TWaypoint& waypoint : world.race().Waypoints)
    waypoint = {player.CentreX(), player.CentreY(), 0, 0};
  world.race().WaypointCount = 300;
  TAutopilot pilot(world.race());
  for (int frame = 0; frame < 3; ++frame) {
    step(world, pilot);
    EXPECT_GE(pilot.TargetWaypoint(), 1);
    EXPECT_LE(pilot.TargetWaypoint(), MaxWaypoints);
  }
}
