#include <gtest/gtest.h>

#include "cars/car_world.h"
#include "cars/dashboard.h"
#include "platform/keys.h"
#include "race/scenery.h"

using car_testing::CarWorld;

namespace {

TPlayer& drivingPlayer(CarWorld& world, int carIndex = 0) {
  TPlayer& player = world.addPlayer(carIndex, 0);
  player.ControlsEnabled = true;
  for (TGroundPoint* probe : player.GroundProbes)
    probe->OnRoad = true;
  return player;
}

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
  EXPECT_DOUBLE_EQ(player.CentreX(), 396);
  EXPECT_DOUBLE_EQ(player.CentreY(), 321);
  EXPECT_DOUBLE_EQ(player.Heading, 270);
}

TEST(PlayerControl, UpWinsOverDownAndRightOverLeft) {
  CarWorld world;
  TPlayer& player = drivingPlayer(world);
  player.Speed = 2;
  for (const std::uint16_t key : {vk::Up, vk::Down, vk::Left, vk::Right})
    world.press(key);
  player.DriveByKeys();
  EXPECT_DOUBLE_EQ(player.Thrust, 0.045);
  EXPECT_DOUBLE_EQ(player.Heading, 1.7);
}

TEST(PlayerControl, ReleasingUpWhileDownIsHeldBrakesFromTheNextFrame) {
  CarWorld world;
  TPlayer& player = drivingPlayer(world);
  player.Speed = 3;
  world.press(vk::Up);
  world.press(vk::Down);
  player.DriveByKeys();
  EXPECT_DOUBLE_EQ(player.Thrust, 0.045);
  world.release(vk::Up);
  player.DriveByKeys();
  EXPECT_DOUBLE_EQ(player.Thrust, 0.0) << "the release clears the brake's thrust of this frame";
  EXPECT_FALSE(world.race().KeysReleased()[vk::Up]);
  player.DriveByKeys();
  EXPECT_DOUBLE_EQ(player.Thrust, -0.025);
}

TEST(PlayerControl, OnlyThePedalReleasesClearTheThrust) {
  struct Case {
    std::uint16_t key;
    double thrust;
  };
  const Case cases[] = {{vk::Up, 0.0},     {vk::Down, 0.0},   {vk::Left, 0.04},
                        {vk::Right, 0.04}, {vk::Space, 0.04}, {vk::Control, 0.04}};
  for (const Case& c : cases) {
    CarWorld world;
    TPlayer& player = drivingPlayer(world);
    player.Thrust = 0.04;
    // Pressed and released between two frames: it still counts as released.
    world.press(c.key);
    world.release(c.key);
    const double heading = player.Heading;
    player.DriveByKeys();
    EXPECT_DOUBLE_EQ(player.Thrust, c.thrust) << c.key;
    EXPECT_DOUBLE_EQ(player.Heading, heading) << "a released key does not steer: " << c.key;
    EXPECT_FALSE(world.race().KeysReleased()[c.key]) << c.key;
    EXPECT_FALSE(world.race().KeysDown()[c.key]) << c.key;
  }
}

TEST(PlayerControl, SmokeComesEveryFifthFrameWithUpHeldAboveOneTenth) {
  CarWorld world;
  TPlayer& player = drivingPlayer(world);
  world.press(vk::Up);
  player.Speed = 0.05;
  player.DriveByKeys();
  EXPECT_EQ(player.SmokeCounter, 0) << "too slow to smoke";
  EXPECT_EQ(puffs(world), 0);
  player.Speed = 1;
  std::string seen;
  for (int frame = 0; frame < 11; ++frame) {
    player.DriveByKeys();
    seen += std::to_string(puffs(world) / 2);
  }
  EXPECT_EQ(seen, "11111222223");
  // Off the pedal the counter stands still; a new press smokes at once only
  // on a multiple of 5.
  world.release(vk::Up);
  player.DriveByKeys();
  EXPECT_EQ(player.SmokeCounter, 1);
  world.press(vk::Up);
  player.DriveByKeys();
  EXPECT_EQ(puffs(world), 6);
  EXPECT_EQ(player.SmokeCounter, 2);
}

TEST(PlayerControl, SmokePuffsSitAtTheTwoSmokePoints) {
  CarWorld world;
  TPlayer& player = drivingPlayer(world);
  player.Speed = 1;
  world.press(vk::Up);
  player.DriveByKeys();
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
    EXPECT_LT(cx, 396 - 15);
    EXPECT_GT(cx, 396 - 30);
    sumY += cy - 321;
  }
  EXPECT_NEAR(sumY / 2, 0, 5.0);
}

TEST(PlayerControl, BeforeTheStartTheKeysAreLeftAlone) {
  CarWorld world;
  TPlayer& player = world.addPlayer(0, 0);
  world.press(vk::Up);
  world.press(vk::Left);
  world.release(vk::Left);
  player.PatternIndex = 4;
  player.Move();
  EXPECT_DOUBLE_EQ(player.Speed, 0.0);
  EXPECT_DOUBLE_EQ(player.Thrust, 0.0);
  EXPECT_EQ(player.PatternIndex, 2);
  EXPECT_TRUE(world.race().KeysDown()[vk::Up]);
  EXPECT_TRUE(world.race().KeysReleased()[vk::Left]);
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
    player.Move();
    EXPECT_DOUBLE_EQ(player.Speed, c.expected) << c.speed;
    EXPECT_DOUBLE_EQ(player.Thrust, 0.0);
  }
}

TEST(PlayerControl, TheWorldShiftIsMinusTheVelocityBeforeTheStep) {
  CarWorld world;
  TPlayer& player = drivingPlayer(world);
  player.Heading = 90;
  player.MotionHeading = 90;
  player.Speed = 4;
  world.press(vk::Up);
  const float x = player.X;
  const float y = player.Y;
  player.Move();
  EXPECT_NEAR(player.WorldShiftX, 0.0, 1e-12);
  EXPECT_DOUBLE_EQ(player.WorldShiftY, -4.0);
  EXPECT_DOUBLE_EQ(player.Speed, (4 + 0.045) * 0.995);
  EXPECT_FLOAT_EQ(player.X, x) << "the player's car stays where it is";
  EXPECT_FLOAT_EQ(player.Y, y);
  EXPECT_FLOAT_EQ(player.Angle, 0.0f);
}

TEST(PlayerControl, APlayerWhoHasFinishedKeepsItsPlace) {
  CarWorld world;
  world.setWaypoints({{0, 321}, {1000, 321}});
  TPlayer& player = world.addPlayer(0, 0);
  world.addOpponent(900, 321);
  world.race().OpponentProgress[0] = 1.0e6;
  player.Move();
  EXPECT_EQ(player.RacePlace, 2);
  player.PlaceTracking = false;
  world.race().OpponentProgress[0] = 0;
  player.Move();
  EXPECT_EQ(player.RacePlace, 2);
  EXPECT_DOUBLE_EQ(world.race().PlayerProgress, 100 + 39.6);
}
