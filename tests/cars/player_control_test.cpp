/*
 * Drives the player's car one frame at a time through CarWorld: the tests press and release
 * TCarAction keys, call world.drive(player) or Move, and then check thrust, heading, speed, smoke,
 * world shift and race place. keyDrivenPlayer turns the controls on and puts every ground probe on
 * the road; without ControlsEnabled the keys are left untouched. A key release is consumed by the
 * first controlled frame that sees it, which is what the pedal and steering tests check.
 */
#include <gtest/gtest.h>

#include "cars/car_world.h"
#include "cars/ground_point.h"
#include "cars/smoke.h"

using car_testing::CarWorld;

namespace {

// The default carIndex 0 gives the thrust 0.045 and steering step 1.7 that the expectations use.
TPlayer& keyDrivenPlayer(CarWorld& world, int carIndex = 0) {
  TPlayer& player = world.addPlayer(carIndex, 0);
  player.ControlsEnabled = true;
  for (TGroundPoint* probe : player.GroundProbes)
    probe->OnRoad = true;
  return player;
}

// Counts the TDim items in the engine; each smoke emission adds two, one per smoke point.
int puffs(CarWorld& world) {
  int count = 0;
  for (int i = 0; i < world.engine().Count(); ++i) {
    if (dynamic_cast<TDim*>(world.engine().Items(i)) != nullptr)
      ++count;
  }
  return count;
}

}  // namespace

TEST(PlayerControl, ConstructionGivesTheRaceStartValues) {
  CarWorld world;
  TPlayer& player = world.addPlayer(3, 270);
  EXPECT_FALSE(player.ControlsEnabled);
  EXPECT_TRUE(player.PlaceTracking);
  EXPECT_FALSE(player.LapTiming);
  EXPECT_EQ(player.NextCheckpoint, 0);
  EXPECT_EQ(player.LapsDone, 0);
  EXPECT_EQ(player.FinishPlace, 0);
  EXPECT_EQ(player.LapTime.Minutes, 0);
  EXPECT_EQ(player.LapTime.Hundredths, 0);
  EXPECT_EQ(player.BestLap.Minutes, 1000);
  EXPECT_TRUE(player.Armed);
  // Car 3 at heading 270 is centred on (396, 321).
  EXPECT_DOUBLE_EQ(player.CentreX(), 396);
  EXPECT_DOUBLE_EQ(player.CentreY(), 321);
  EXPECT_DOUBLE_EQ(player.Heading, 270);
}

TEST(PlayerControl, UpWinsOverDownAndRightOverLeft) {
  CarWorld world;
  TPlayer& player = keyDrivenPlayer(world);
  player.Speed = 2;
  for (const TCarAction action :
       {TCarAction::Accelerate, TCarAction::Brake, TCarAction::SteerLeft, TCarAction::SteerRight})
    world.press(action);
  // With all four keys held, Accelerate beats Brake and SteerRight beats SteerLeft, giving thrust
  // 0.045 and heading 0 + 1.7.
  world.drive(player);
  EXPECT_DOUBLE_EQ(player.Thrust, 0.045);
  EXPECT_DOUBLE_EQ(player.Heading, 1.7);
}

TEST(PlayerControl, ReleasingUpWhileDownIsHeldBrakesFromTheNextFrame) {
  CarWorld world;
  TPlayer& player = keyDrivenPlayer(world);
  player.Speed = 3;
  world.press(TCarAction::Accelerate);
  world.press(TCarAction::Brake);
  world.drive(player);
  EXPECT_DOUBLE_EQ(player.Thrust, 0.045);
  world.release(TCarAction::Accelerate);
  world.drive(player);
  // The frame that sees Accelerate released sets thrust to 0 and consumes the release even though
  // Brake is still held; braking at -0.025 only starts on the next frame.
  EXPECT_DOUBLE_EQ(player.Thrust, 0.0) << "the release clears the brake's thrust of this frame";
  EXPECT_FALSE(world.input().Released(TCarAction::Accelerate));
  world.drive(player);
  EXPECT_DOUBLE_EQ(player.Thrust, -0.025);
}

TEST(PlayerControl, OnlyThePedalReleasesClearTheThrust) {
  struct Case {
    TCarAction action;
    double thrust;
  };
  const Case cases[] = {{TCarAction::Accelerate, 0.0}, {TCarAction::Brake, 0.0},
                        {TCarAction::SteerLeft, 0.04}, {TCarAction::SteerRight, 0.04},
                        {TCarAction::Handbrake, 0.04}, {TCarAction::SecondHandbrake, 0.04}};
  for (const Case& c : cases) {
    CarWorld world;
    TPlayer& player = keyDrivenPlayer(world);
    player.Thrust = 0.04;
    // Pressed and released between two frames: it still counts as released.
    world.press(c.action);
    world.release(c.action);
    const double heading = player.Heading;
    world.drive(player);
    const int index = static_cast<int>(c.action);
    EXPECT_DOUBLE_EQ(player.Thrust, c.thrust) << index;
    // A key pressed and released between frames is not held, so the steering keys do not turn the
    // car. Only the Accelerate and Brake releases zero the 0.04 thrust, and every release is
    // consumed.
    EXPECT_DOUBLE_EQ(player.Heading, heading) << "a released key does not steer: " << index;
    EXPECT_FALSE(world.input().Released(c.action)) << index;
    EXPECT_FALSE(world.input().Held(c.action)) << index;
  }
}

TEST(PlayerControl, SmokeComesEveryFifthFrameWithUpHeldAboveOneTenth) {
  CarWorld world;
  TPlayer& player = keyDrivenPlayer(world);
  world.press(TCarAction::Accelerate);
  player.Speed = 0.05;
  world.drive(player);
  // At speed 0.05, below one tenth, holding Accelerate makes no smoke.
  EXPECT_EQ(player.SmokeCounter, 0) << "too slow to smoke";
  EXPECT_EQ(puffs(world), 0);
  player.Speed = 1;
  std::string seen;
  for (int frame = 0; frame < 11; ++frame) {
    world.drive(player);
    seen += std::to_string(puffs(world) / 2);
  }
  // Emissions come on frames 0, 5 and 10 of the eleven, each adding two puffs, and they leave
  // SmokeCounter at 1.
  EXPECT_EQ(seen, "11111222223");
  // Off the pedal the counter stands still; a new press smokes at once only
  // on a multiple of 5.
  world.release(TCarAction::Accelerate);
  world.drive(player);
  EXPECT_EQ(player.SmokeCounter, 1);
  world.press(TCarAction::Accelerate);
  world.drive(player);
  EXPECT_EQ(puffs(world), 6);
  // A new press with the counter at 1 emits nothing, so there are still six puffs, and the counter
  // moves on to 2.
  EXPECT_EQ(player.SmokeCounter, 2);
}

TEST(PlayerControl, SmokePuffsSitAtTheTwoSmokePoints) {
  CarWorld world;
  TPlayer& player = keyDrivenPlayer(world);
  player.Speed = 1;
  world.press(TCarAction::Accelerate);
  world.drive(player);
  ASSERT_EQ(puffs(world), 2);
  // Heading 0: the car points along +x, the smoke points lie behind it (to
  // the left), one above and one below the long axis.
  double sumY = 0;
  for (int i = 0; i < world.engine().Count(); ++i) {
    auto* puff = dynamic_cast<TDim*>(world.engine().Items(i));
    if (puff == nullptr)
      continue;
    const double cx = puff->X + puff->Width / 2.0;
    const double cy = puff->Y + puff->Height / 2.0;
    // The puff centres lie between 15 and 30 behind the centre x of 396; their y offsets from 321
    // average within 5 of zero.
    EXPECT_LT(cx, 396 - 15);
    EXPECT_GT(cx, 396 - 30);
    sumY += cy - 321;
  }
  EXPECT_NEAR(sumY / 2, 0, 5.0);
}

TEST(PlayerControl, BeforeTheStartTheKeysAreLeftAlone) {
  CarWorld world;
  TPlayer& player = world.addPlayer(0, 0);
  world.press(TCarAction::Accelerate);
  world.press(TCarAction::SteerLeft);
  world.release(TCarAction::SteerLeft);
  player.PatternIndex = 4;
  // Without ControlsEnabled the frame neither moves the car nor consumes keys: Accelerate stays
  // held and SteerLeft's release is kept for a later frame. The wheel frame still goes from 4 to
  // 2.
  player.Move();
  EXPECT_DOUBLE_EQ(player.Speed, 0.0);
  EXPECT_DOUBLE_EQ(player.Thrust, 0.0);
  EXPECT_EQ(player.PatternIndex, 2);
  EXPECT_TRUE(world.input().Held(TCarAction::Accelerate));
  EXPECT_TRUE(world.input().Released(TCarAction::SteerLeft));
}

TEST(PlayerControl, AfterTheFinishTheCarRollsOut) {
  struct Case {
    double speed;
    double expected;
  };
  const Case cases[] = {{5.0, (5.0 - 0.011) * 0.995},
                        {-1.0, (-1.0 + 0.011) * 0.995},
                        {0.008, 0.008 * 0.995},
                        {-0.011, -0.011 * 0.995}};
  for (const Case& c : cases) {
    CarWorld world;
    TPlayer& player = world.addPlayer(0, 0);
    for (TGroundPoint* probe : player.GroundProbes)
      probe->OnRoad = true;
    player.Thrust = 0.045;
    player.Speed = c.speed;
    // With controls off and every probe on the road, speed sheds 0.011 towards zero and is then
    // damped by 0.995, so 5 becomes 4.989 × 0.995. At 0.008 and at -0.011 only the damping
    // applies, and the thrust is cleared.
    player.Move();
    EXPECT_DOUBLE_EQ(player.Speed, c.expected) << c.speed;
    EXPECT_DOUBLE_EQ(player.Thrust, 0.0);
  }
}

TEST(PlayerControl, TheWorldShiftIsMinusTheVelocityBeforeTheStep) {
  CarWorld world;
  TPlayer& player = keyDrivenPlayer(world);
  player.Heading = 90;
  player.MotionHeading = 90;
  player.Speed = 4;
  world.press(TCarAction::Accelerate);
  const float x = player.X;
  const float y = player.Y;
  // Moving at 4 straight down the screen, the world shift is (0, -4), taken from the speed before
  // this frame's thrust; the thrust then brings speed to (4 + 0.045) × 0.995 = 4.024775.
  player.Move();
  EXPECT_NEAR(player.WorldShiftX, 0.0, 1e-12);
  EXPECT_DOUBLE_EQ(player.WorldShiftY, -4.0);
  EXPECT_DOUBLE_EQ(player.Speed, (4 + 0.045) * 0.995);
  EXPECT_FLOAT_EQ(player.X, x) << "the player's car stays where it is";
  EXPECT_FLOAT_EQ(player.Y, y);
  // Angle stays 0 even though Heading is 90.
  EXPECT_FLOAT_EQ(player.Angle, 0.0f);
}

TEST(PlayerControl, APlayerWhoHasFinishedKeepsItsPlace) {
  CarWorld world;
  world.setWaypoints({{0, 321}, {1000, 321}});
  TPlayer& player = world.addPlayer(0, 0);
  world.addOpponent(900, 321);
  world.race().OpponentProgress[0] = 1.0e6;
  // An opponent progress of 1e6 is ahead of the player, so the player is second.
  player.Move();
  EXPECT_EQ(player.RacePlace, 2);
  player.PlaceTracking = false;
  world.race().OpponentProgress[0] = 0;
  // With PlaceTracking off, the place stays 2 even though the opponent drops to 0, but progress is
  // still measured. The centre x of 396 is 39.6 along a first leg of 100, and one lap of 100 is
  // added for lap 0.
  player.Move();
  EXPECT_EQ(player.RacePlace, 2);
  EXPECT_DOUBLE_EQ(world.race().PlayerProgress[0], 100 + 39.6);
}
