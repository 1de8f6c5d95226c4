/*
 * Runs single frames of an opponent car through TEnemyCar::Move, in a fresh CarWorld for each
 * case, and checks what the frame leaves behind: heading, thrust, wheel frame, marker and eye
 * positions, waypoint progress, smoke and avoidance flags. Most cases go through racingOpponent,
 * which puts every ground probe on the road and sets Racing so Move takes its racing path. They
 * also use towards, which turns a direction and a distance into a waypoint around the car's
 * centre. Expected steering is a whole step of 1.7 degrees either way, and thrust is 0.045 when
 * driving or -0.025 when braking.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cars/car_world.h"
#include "cars/ground_point.h"
#include "cars/smoke.h"

using car_testing::CarWorld;

namespace {

// Multiplying degrees by this gives the radians that std::cos and std::sin take.
constexpr double kOpponentDegrees = std::numbers::pi / 180.0;

// An opponent of model 0 ("Speeder": Steering 1.7, Acceleration 0.045)
// centred on (400, 300), racing on the road, its heading marker as the last
// frame left it.
TEnemyCar& racingOpponent(CarWorld& world, double heading, double speed) {
  // The car's top-left ends up at (380, 270), which the position arithmetic of later tests relies
  // on.
  TEnemyCar& car = world.addOpponent(400, 300, 0, heading);
  for (TGroundPoint* probe : car.GroundProbes)
    probe->OnRoad = true;
  // With Racing set, Move takes the racing decision; with it cleared the car rolls out instead, as
  // the finished-opponent test shows.
  car.Racing = true;
  car.Speed = speed;
  car.HeadingArrow->Angle = static_cast<float>(heading);
  return car;
}

// Screen y grows downward, so positive degrees turn clockwise: towards(40) lies near (783.0,
// 621.4), below and to the right of the centre (400, 300).
std::pair<double, double> towards(double degrees, double distance = 500) {
  return {400 + distance * std::cos(degrees * kOpponentDegrees),
          300 + distance * std::sin(degrees * kOpponentDegrees)};
}

}  // namespace

TEST(OpponentDriver, ConstructionSetsUpTheEyesMarkersAndSeenKinds) {
  CarWorld world;
  world.race().MarkedWaypointCount = 4;
  TEnemyCar& car = world.addOpponent(400, 300, 0, 0);
  EXPECT_EQ(world.race().OpponentCount, 1);
  // Each addOpponent raises OpponentCount by one, and the second car gets OpponentNumber 1, so
  // numbering starts at 0.
  TEnemyCar& second = world.addOpponent(600, 300, 0, 0);
  EXPECT_EQ(world.race().OpponentCount, 2);
  EXPECT_EQ(second.OpponentNumber, 1);
  // A new opponent aims at waypoint 1; every test here indexes the waypoint table from 1.
  EXPECT_EQ(car.TargetWaypoint, 1);
  EXPECT_FALSE(car.Racing);
  // The target marker uses frame 2, starts hidden and sits exactly on the heading marker.
  ASSERT_NE(car.TargetArrow, nullptr);
  EXPECT_EQ(car.TargetArrow->PatternIndex, 2);
  EXPECT_FALSE(car.TargetArrow->Visible);
  EXPECT_FLOAT_EQ(car.TargetArrow->X, car.HeadingArrow->X);
  EXPECT_FLOAT_EQ(car.TargetArrow->Y, car.HeadingArrow->Y);
  // Each row is {Distance, AngleOffset}. Eyes 0 and 1 look 90 out, 20 degrees either side of an
  // offset of 90. Eye 2 looks only 65 out at 90, which the markers test shows is straight along
  // the car.
  const double eyes[3][2] = {{90, 70}, {90, 110}, {65, 90}};
  for (std::size_t e = 0; e < 3; ++e) {
    EXPECT_DOUBLE_EQ(car.Eyes[e].Distance, eyes[e][0]) << e;
    EXPECT_DOUBLE_EQ(car.Eyes[e].AngleOffset, eyes[e][1]) << e;
    EXPECT_FALSE(car.Eyes[e].Blocked);
  }
  // Kinds 1 to 3 start out already seen; kinds 0 and 4 do not.
  EXPECT_FALSE(car.KindSeen[0]);
  EXPECT_TRUE(car.KindSeen[1]);
  EXPECT_TRUE(car.KindSeen[2]);
  EXPECT_TRUE(car.KindSeen[3]);
  EXPECT_FALSE(car.KindSeen[4]);
}

TEST(OpponentDriver, TheDrivingDecisionFollowsItsRulesInOrder) {
  struct Case {
    const char* what;
    double heading;
    double speed;
    std::pair<double, double> target;
    bool avoidRight = false;
    bool avoidLeft = false;
    bool eyeLeft = false;
    bool eyeRight = false;
    int steer = 0;  // -1 left, +1 right
    bool brakes = false;
  };
  // The cases fix a priority order: a blocked eye beats avoidance, which beats the waypoint. With
  // both eyes blocked the right eye wins and steers left; with both avoid flags set, AvoidToLeft
  // wins. From the centre, (500, 600) lies about 71.6 degrees off heading 0. That bend brakes at
  // speed 2.2 but not at 0.9, while 40 degrees brakes at 2.8 but not at 2.5. Heading 350 towards
  // 10 steers right by 1.7, not left the long way round.
  const Case cases[] = {
      {"straight ahead, level", 0, 5, {900, 300}},
      {"ahead to the right", 0, 5, {900, 500}, false, false, false, false, +1},
      {"ahead to the left", 0, 5, {900, 100}, false, false, false, false, -1},
      {"bend of 72 degrees at speed 3", 0, 3, {500, 600}, false, false, false, false, +1, true},
      {"bend of 72 degrees at speed 2.2", 0, 2.2, {500, 600}, false, false, false, false, +1, true},
      {"bend of 72 degrees at speed 0.9", 0, 0.9, {500, 600}, false, false, false, false, +1},
      {"bend of 40 degrees at speed 2.5", 0, 2.5, towards(40), false, false, false, false, +1},
      {"bend of 40 degrees at speed 2.8", 0, 2.8, towards(40), false, false, false, false, +1,
       true},
      {"across the seam at 360", 350, 5, towards(10), false, false, false, false, +1},
      {"left eye at speed 7", 0, 7, {900, 300}, false, false, true, false, +1, true},
      {"right eye at speed 5", 0, 5, {900, 300}, false, false, false, true, -1},
      {"both eyes: the right one wins", 0, 5, {900, 300}, false, false, true, true, -1},
      {"avoidance beats the waypoint", 0, 5, {900, 100}, true, false, false, false, +1},
      {"avoiding left beats avoiding right", 0, 5, {900, 300}, true, true, false, false, -1},
      {"an eye beats avoidance", 0, 5, {900, 300}, false, true, true, false, +1},
  };
  for (const Case& c : cases) {
    CarWorld world;
    world.setWaypoints({c.target});
    TEnemyCar& car = racingOpponent(world, c.heading, c.speed);
    car.AvoidToRight = c.avoidRight;
    car.AvoidToLeft = c.avoidLeft;
    car.Eyes[0].Blocked = c.eyeLeft;
    car.Eyes[1].Blocked = c.eyeRight;
    car.Move();
    EXPECT_NEAR(car.Heading - c.heading, c.steer * 1.7, 1e-9) << c.what;
    EXPECT_DOUBLE_EQ(car.Thrust, c.brakes ? -0.025 : 0.045) << c.what;
    // Move clears both avoid flags and both eye blocks once it has used them, so a sighting steers
    // for one frame only.
    EXPECT_FALSE(car.AvoidToLeft || car.AvoidToRight) << c.what;
    EXPECT_FALSE(car.Eyes[0].Blocked || car.Eyes[1].Blocked) << c.what;
  }
}

// With heading 45, the waypoint (700, 600) lies exactly 300 right and 300 down from the centre, so
// the target is dead ahead and no steering step is applied.
TEST(OpponentDriver, ATargetDeadAheadSetsTheWheelsToZeroThenTheyReturn) {
  const std::pair<int, int> cases[] = {{0, 1}, {1, 0}, {4, 0}, {5, 1}};
  for (const auto& [counter, frame] : cases) {
    CarWorld world;
    world.setWaypoints({{700, 600}});
    TEnemyCar& car = racingOpponent(world, 45, 5);
    car.PatternIndex = 3;
    car.WheelCounter = counter;
    car.Move();
    EXPECT_DOUBLE_EQ(car.Heading, 45.0) << "no steering";
    // From frame 3 the wheels go back to frame 1 or 0 depending on WheelCounter: counters 0 and 5
    // give 1, counters 1 and 4 give 0.
    EXPECT_EQ(car.PatternIndex, frame) << "wheel counter " << counter;
  }
}

TEST(OpponentDriver, ATargetLevelWithTheCarLeavesTheSteeringAndTheTargetAngle) {
  // Each target's x is within 1.2 of the centre x of 400, roughly 90 degrees off heading 0, yet
  // none of them steers the car.
  const std::pair<double, double> targets[] = {{400, 0}, {400.6, 700}, {401.2, 700}};
  for (const auto& target : targets) {
    CarWorld world;
    world.setWaypoints({target});
    TEnemyCar& car = racingOpponent(world, 0, 5);
    car.TargetArrow->Angle = 123;
    car.PatternIndex = 2;
    car.Move();
    EXPECT_DOUBLE_EQ(car.Heading, 0.0) << target.first;
    // Only when the x offset is exactly zero is the target angle left untouched.
    if (target.first == 400) {
      EXPECT_FLOAT_EQ(car.TargetArrow->Angle, 123.0f) << "straight below keeps the old angle";
    }
  }
}

TEST(OpponentDriver, TheTargetArrowPointsFromTheCarToTheWaypoint) {
  // The directions cover all four quadrants, and the marker angle comes back signed, so -170 reads
  // as -170 and not 190.
  const double directions[] = {10, 80, 100, 170, -170, -100, -80, -10};
  for (const double direction : directions) {
    CarWorld world;
    world.setWaypoints({towards(direction)});
    TEnemyCar& car = racingOpponent(world, 0, 0);
    car.Move();
    EXPECT_NEAR(car.TargetArrow->Angle, direction, 1e-3) << direction;
    // Both markers sit at (X + 20, Y + 25) from the car's top-left.
    EXPECT_FLOAT_EQ(car.TargetArrow->X, car.X + 20);
    EXPECT_FLOAT_EQ(car.TargetArrow->Y, car.Y + 25);
  }
}

TEST(OpponentDriver, ReachingAWaypointMovesOnAndRecordsItsKind) {
  struct Case {
    int target;
    int next;
    int nextKind;
    bool armed;
    int seenKind;
  };
  const Case cases[] = {
      {3, 1, 3, true, 3}, {1, 2, 2, false, 2}, {2, 3, 1, false, 0}, {2, 3, 0, false, 0}};
  for (const Case& c : cases) {
    CarWorld world;
    // All three waypoints sit 50 from the centre on each axis, so whatever the car aims at is
    // reached this frame. In the case {3, 1, 3, true, 3}, target 3 of 3 wraps to waypoint 1, whose
    // kind 3 arms the car and is recorded as seen.
    world.setWaypoints({{450, 350}, {450, 350}, {450, 350}});
    TEnemyCar& car = racingOpponent(world, 0, 2);
    // Clearing KindSeen and Armed first means anything true afterwards was set by this frame.
    car.KindSeen.fill(false);
    car.Armed = false;
    car.TargetWaypoint = c.target;
    // The kind goes into the waypoint the car turns to next. Kinds 2 and 3 are recorded as seen,
    // kinds 0 and 1 are not, and among these cases only kind 3 arms the car.
    world.race().Waypoints[static_cast<std::size_t>(c.next)].Kind = c.nextKind;
    car.Move();
    EXPECT_EQ(car.TargetWaypoint, c.next);
    EXPECT_EQ(car.Armed, c.armed) << c.nextKind;
    for (int kind = 0; kind <= 4; ++kind) {
      EXPECT_EQ(car.KindSeen[static_cast<std::size_t>(kind)], kind == c.seenKind && kind >= 2)
          << "kind " << kind;
    }
  }
}

TEST(OpponentDriver, AWaypointCountsAsReachedInsideASquareOf160) {
  // Offsets from the centre (400, 300): (159, 159) and (-159, 0) count as reached, (160, 0) and
  // (0, -160) do not, so each axis offset must stay under 160 in size.
  const std::pair<std::pair<double, double>, bool> cases[] = {
      {{559, 459}, true}, {{560, 300}, false}, {{241, 300}, true}, {{400, 140}, false}};
  for (const auto& [point, reached] : cases) {
    CarWorld world;
    // The far second waypoint only gives the target somewhere to move on to: reaching the first
    // one makes TargetWaypoint 2.
    world.setWaypoints({point, {5000, 5000}});
    TEnemyCar& car = racingOpponent(world, 0, 0);
    car.Move();
    EXPECT_EQ(car.TargetWaypoint, reached ? 2 : 1) << point.first << ", " << point.second;
  }
}

TEST(OpponentDriver, AFinishedOpponentRollsOutAndCreepsNearTheFirstWaypoint) {
  struct Case {
    std::pair<double, double> first;
    double speed;
    double thrust;
  };
  // The car's top-left is at (380, 270).
  const Case cases[] = {{{1000, 1000}, 3.0, -0.0055}, {{1000, 1000}, -1.0, 0.0055},
                        {{1000, 1000}, 0.004, 0.2},   {{1000, 1000}, -0.005, 0.2},
                        {{400, 300}, 3.0, 0.01},      {{480, 270}, 0.0, 0.01}};
  for (const Case& c : cases) {
    CarWorld world;
    world.setWaypoints({c.first});
    TEnemyCar& car = racingOpponent(world, 0, c.speed);
    // Clearing Racing sends Move down the finished path. Thrust is preset to 0.2 so that a case
    // the rule leaves alone shows the value unchanged.
    car.Racing = false;
    car.Thrust = 0.2;
    car.PatternIndex = 3;
    car.Move();
    // Far from waypoint 1, the thrust works against the motion at 0.0055 for speeds 3 and -1, and
    // stays at 0.2 for speeds 0.004 and -0.005. With the first waypoint at the centre, or 80 right
    // and 30 up of it, the car creeps on thrust 0.01, even from speed 0 or 3.
    EXPECT_DOUBLE_EQ(car.Thrust, c.thrust) << c.first.first << " at " << c.speed;
    EXPECT_EQ(car.PatternIndex, 0);
  }
}

TEST(OpponentDriver, OddWaypointTablesNeverSendItPastTheTable) {
  struct Case {
    const char* what;
    std::int32_t count;
    std::int32_t target;
  };
  const Case cases[] = {{"no waypoints", 0, 1},
                        {"a negative count", -4, 1},
                        {"a count past the table", 300, 1},
                        {"a target past the path", 3, 200},
                        {"a target below the path", 3, 0}};
  for (const Case& c : cases) {
    CarWorld world;
    TEnemyCar& car = racingOpponent(world, 0, 3);
    world.race().WaypointCount = c.count;
    car.TargetWaypoint = c.target;
    // std::clamp turns -4 into 0 and 300 into MaxWaypoints, giving the range the target must stay
    // inside.
    const std::int32_t path = std::clamp(c.count, 0, MaxWaypoints);
    for (int frame = 0; frame < 300; ++frame) {
      // Every entry of the table under the car: whatever it aims at is reached at once.
      for (TWaypoint& waypoint : world.race().Waypoints)
        waypoint = {car.CentreX(), car.CentreY(), 0, 0};
      ASSERT_NO_THROW(car.Move()) << c.what << ", frame " << frame;
      ASSERT_GE(car.TargetWaypoint, 1) << c.what;
      // The bound is at least 1 because the target stays at 1 when there is no path at all.
      ASSERT_LE(car.TargetWaypoint, std::max(path, 1)) << c.what;
    }
    // Without a path there is nothing to drive to: the car coasts.
    if (path == 0) {
      EXPECT_LT(car.Speed, 3.0) << c.what;
    }
  }
}

TEST(OpponentDriver, OffTheRaceScreenTractionIsOneHalf) {
  const std::pair<bool, double> cases[] = {{true, 1.0}, {false, 0.5}};
  for (const auto& [raceScreenShown, traction] : cases) {
    CarWorld world;
    world.setWaypoints({{900, 300}});
    TEnemyCar& car = racingOpponent(world, 0, 0);
    world.raceScreenShown = raceScreenShown;
    car.Move();
    EXPECT_DOUBLE_EQ(car.Traction, traction);
    // From speed 0, one frame adds 1.2 × 0.045 × traction and then damps by 0.995: that gives
    // 0.05373 on the race screen and 0.026865 off it.
    EXPECT_DOUBLE_EQ(car.Speed, 1.2 * 0.045 * traction * 0.995);
  }
}

TEST(OpponentDriver, MovesWithTheWorldThenByItsOwnSpeed) {
  CarWorld world;
  world.setWaypoints({{1400, 321}});
  TPlayer& player = world.addPlayer(0, 0);
  // Moving the player 1000 to the right and updating its corners keeps it clear of the opponent,
  // so only its shift and push matter.
  player.X += 1000;
  player.UpdateCorners();
  player.WorldShiftX = -3;
  player.WorldShiftY = 2;
  player.PushX = 0.5;
  player.PushY = -1;
  TEnemyCar& car = racingOpponent(world, 90, 2);
  car.Move();
  // X takes the player's shift of -3 and push of 0.5, giving 380 - 3 + 0.5 = 377.5; at heading 90
  // there is no sideways step of the car's own.
  EXPECT_NEAR(car.X, 380 - 3 + 0.5, 1e-4);
  // Y takes the shift of 2, the push of -1 and exactly 2 from the car's own speed down the screen,
  // 273 in all; the 1e-4 tolerance leaves no room for this frame's thrust in the step.
  EXPECT_NEAR(car.Y, 270 + 2 - 1 + 2, 1e-4);
}

TEST(OpponentDriver, MarkersAndEyesFollowTheCar) {
  CarWorld world;
  world.setWaypoints({{400, 900}});
  TEnemyCar& car = racingOpponent(world, 90, 0.5);
  car.Move();
  EXPECT_FLOAT_EQ(car.HeadingArrow->X, car.X + 20);
  EXPECT_FLOAT_EQ(car.HeadingArrow->Y, car.Y + 25);
  EXPECT_FLOAT_EQ(car.MotionArrow->X, car.X + 20);
  // Both markers' angles copy the car's Heading and MotionHeading as they stand after the frame.
  EXPECT_FLOAT_EQ(car.HeadingArrow->Angle, static_cast<float>(car.Heading));
  EXPECT_FLOAT_EQ(car.MotionArrow->Angle, static_cast<float>(car.MotionHeading));
  // Heading 90 (down the screen): eye 2 lies 65 below the centre, eye 0 20
  // degrees to the car's left, which is the screen's right.
  const double a = car.Angle * kOpponentDegrees;
  // Eye positions are worked out from the car's Angle plus each eye's AngleOffset, not from
  // Heading directly.
  EXPECT_NEAR(car.Eyes[2].X, car.CentreX() + 65 * std::cos(a + 90 * kOpponentDegrees), 1e-9);
  EXPECT_NEAR(car.Eyes[2].Y, car.CentreY() + 65, 1e-3);
  EXPECT_GT(car.Eyes[0].X, car.CentreX());
  EXPECT_LT(car.Eyes[1].X, car.CentreX());
}

TEST(OpponentDriver, SkiddingFastOpponentsSmokeByTheCount) {
  CarWorld world;
  world.setWaypoints({{900, 300}});
  TEnemyCar& car = racingOpponent(world, 0, 5);
  auto puffs = [&] {
    int count = 0;
    for (int i = 0; i < world.engine().Count(); ++i) {
      // Each TDim in the engine counts as one puff, and one smoke emission adds two.
      count += dynamic_cast<TDim*>(world.engine().Items(i)) != nullptr;
    }
    return count;
  };
  // Motion 30 degrees off the body: steering left keeps the car sliding.
  car.MotionHeading = 30;
  // A blocked right eye forces a steer to the left, away from the 30-degree motion, so the skid
  // carries on through the frame.
  car.Eyes[1].Blocked = true;
  car.Move();
  EXPECT_EQ(puffs(), 2);
  // At speed 5 the skid gives one emission, two puffs, and SmokeCounter 1.
  EXPECT_EQ(car.SmokeCounter, 1);
  car.Speed = 1.5;
  car.MotionHeading = car.Heading + 30;
  car.Eyes[1].Blocked = true;
  car.Move();
  EXPECT_EQ(car.SmokeCounter, 1) << "too slow to smoke";
}

TEST(OpponentDriver, EyeTwoSeesCarsAndChoosesTheSideToAvoid) {
  struct Case {
    double otherY;
    bool player;
    bool left;
    bool right;
  };
  // Eye 2 of a car heading along +x lies at (465, 300).
  const Case cases[] = {{310, false, true, false},  {290, false, false, true},
                        {300, false, false, false}, {330, true, true, false},
                        {270, true, false, true},   {300, true, false, true}};
  for (const Case& c : cases) {
    CarWorld world;
    world.setWaypoints({{900, 300}});
    // This car is not set Racing, and the avoid flags it sets are still set after Move.
    TEnemyCar& car = world.addOpponent(400, 300, 0, 0);
    if (c.player) {
      TPlayer& player = world.addPlayer(0, 90);
      player.X = static_cast<float>(465 + 30 - 20);
      player.Y = static_cast<float>(c.otherY - 30);
      player.UpdateCorners();
    } else {
      // The other car is centred 30 past eye 2 on x, at the case's y.
      TEnemyCar& other = world.addOpponent(465 + 30, c.otherY, 0, 90);
      other.UpdateCorners();
    }
    // Eye 2 is pinned at (465, 300), so the sighting depends only on the other car's y.
    car.Eyes[2].X = 465;
    car.Eyes[2].Y = 300;
    car.Move();
    // An opponent 10 below the eye, to the right of a car heading along +x, sets AvoidToLeft; one
    // 10 above sets AvoidToRight; one level with the eye sets neither. A player exactly level with
    // the eye sets AvoidToRight.
    EXPECT_EQ(car.AvoidToLeft, c.left) << c.otherY << (c.player ? " player" : "");
    EXPECT_EQ(car.AvoidToRight, c.right) << c.otherY << (c.player ? " player" : "");
  }
}
