#include <gtest/gtest.h>

#include <cmath>

#include "cars/car_world.h"
#include "cars/ground_point.h"

using car_testing::CarWorld;

namespace {

void setProbes(TCar& car, bool front, bool rear) {
  car.GroundProbes[0]->OnRoad = front;
  car.GroundProbes[1]->OnRoad = rear;
}

// The player's car driving on the road with the controls on.
TPlayer& drivingPlayer(CarWorld& world, int carIndex, double heading = 0.0) {
  TPlayer& player = world.addPlayer(carIndex, heading);
  player.ControlsEnabled = true;
  setProbes(player, true, true);
  return player;
}

}  // namespace

TEST(CarPhysics, AccelerateAndBrakeSetTheThrustOrCutTheSpeed) {
  struct Case {
    bool accelerate;
    double speed;
    double expectedSpeed;
    double expectedThrust;
  };
  // Model 1 ("Turbo"): MaxSpeed 5.5, Acceleration 0.08; the thrust before
  // each call is 0.5, so an untouched thrust shows.
  const Case cases[] = {
      {true, 3.0, 3.0, 0.08},    {true, 5.5, 5.5, 0.5},    {true, 6.0, 5.5, 0.5},
      {false, 1.0, 1.0, -0.025}, {false, -2.0, -2.0, 0.5}, {false, -2.3, -2.0, 0.5},
  };
  CarWorld world;
  TCar& car = *new TCar(world.race(), TRaceLayer::Screen, 100, 100, 1, "enemy", 0);
  for (const Case& c : cases) {
    car.Speed = c.speed;
    car.Thrust = 0.5;
    c.accelerate ? car.Accelerate() : car.Brake();
    EXPECT_DOUBLE_EQ(car.Speed, c.expectedSpeed) << c.accelerate << " at " << c.speed;
    EXPECT_DOUBLE_EQ(car.Thrust, c.expectedThrust) << c.accelerate << " at " << c.speed;
  }
}

TEST(CarPhysics, PlayerTerminalSpeedsOnTheRoad) {
  // Drag after thrust levels a car at 199 x its acceleration, unless the cut
  // at MaxSpeed comes first; then every step ends at (MaxSpeed + a) x 0.995.
  const double levels[] = {8.955, (5.5 + 0.08) * 0.995, (7.3 + 0.05) * 0.995, (6.0 + 0.07) * 0.995,
                           7.96};
  for (int model = 0; model < 5; ++model) {
    CarWorld world;
    TPlayer& player = drivingPlayer(world, model);
    world.press(TCarAction::Accelerate);
    for (int frame = 0; frame < 4000; ++frame)
      player.Move();
    EXPECT_NEAR(player.Speed, levels[model], 1e-6) << "model " << model;
    // Travel per frame is the speed before the step's change.
    EXPECT_NEAR(-player.WorldShiftX, std::min(levels[model], player.MaxSpeed), 1e-6);
  }
}

TEST(CarPhysics, OpponentsMultiplyTheirThrustByOnePointTwo) {
  // Opponents multiply their thrust by 1.2: "Beast" levels at 238.8 x 0.04,
  // "Speeder" is cut at its MaxSpeed.
  const std::pair<int, double> cases[] = {{4, 9.552}, {0, (10.0 + 1.2 * 0.045) * 0.995}};
  for (const auto& [model, level] : cases) {
    CarWorld world;
    world.setWaypoints({{1.0e7, 321.0}});
    TEnemyCar& car = world.addOpponent(396, 321, model, 0);
    setProbes(car, true, false);
    car.Racing = true;
    for (int frame = 0; frame < 4000; ++frame)
      car.Move();
    EXPECT_NEAR(car.Speed, level, 1e-6) << "model " << model;
  }
}

TEST(CarPhysics, TurboIsCutToMaxSpeedAtTheStartOfEveryFrame) {
  CarWorld world;
  TPlayer& player = drivingPlayer(world, 1);
  world.press(TCarAction::Accelerate);
  for (int frame = 0; frame < 300; ++frame)
    player.Move();
  for (int frame = 0; frame < 5; ++frame) {
    player.Move();
    EXPECT_DOUBLE_EQ(player.WorldShiftX, -5.5);
    EXPECT_NEAR(player.WorldShiftY, 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(player.Speed, (5.5 + 0.08) * 0.995);
  }
}

TEST(CarPhysics, HoldingTheBrakeReversesDownToMinusTwo) {
  CarWorld world;
  TPlayer& player = drivingPlayer(world, 0);
  world.press(TCarAction::Brake);
  int frame = 0;
  while (player.Speed >= -2.0 && frame < 1000) {
    player.Move();
    EXPECT_DOUBLE_EQ(player.Thrust, -0.025);
    ++frame;
  }
  ASSERT_LT(player.Speed, -2.0);
  EXPECT_GT(player.Speed, -2.03);
  player.Move();
  // Cut back to -2 before the car travels: it backs 2 pixels a frame.
  EXPECT_DOUBLE_EQ(player.WorldShiftX, 2.0);
  EXPECT_DOUBLE_EQ(player.Speed, (-2.0 - 0.025) * 0.995);
}

TEST(CarPhysics, WheelFramesTurnOnTheFirstAndEveryFifthSteeringFrame) {
  CarWorld world;
  TPlayer& player = drivingPlayer(world, 0);
  player.Speed = 3;
  player.PatternIndex = 2;
  player.WheelCounter = 0;
  auto frames = [&](int count) {
    std::string seen;
    for (int i = 0; i < count; ++i) {
      world.drive(player);
      seen += static_cast<char>('0' + player.PatternIndex);
    }
    return seen;
  };
  world.press(TCarAction::SteerLeft);
  EXPECT_EQ(frames(12), "333334444444");
  world.release(TCarAction::SteerLeft);
  // Straightening counts on from where steering left off (the counter
  // stands at 2).
  EXPECT_EQ(frames(10), "4443333322");
  player.PatternIndex = 2;
  player.WheelCounter = 0;
  world.press(TCarAction::SteerRight);
  EXPECT_EQ(frames(12), "111110000000");
  world.release(TCarAction::SteerRight);
  EXPECT_EQ(frames(10), "0001111122");
}

TEST(CarPhysics, SteeringLeftAndRightAreNotMirrorImages) {
  struct Case {
    bool left;
    double speed;
    double heading;
    double motion;
    double expectedHeading;
    double expectedMotion;
    bool skidding;
  };
  // Model 0 ("Speeder"): Steering 1.7, slide step 0.85.
  const Case cases[] = {
      // Forward, small gaps: only the body turns.
      {true, 5, 100, 100, 98.3, 100, false},
      {false, 5, 100, 100, 101.7, 100, false},
      // Forward, motion 30 ahead of the body: turning left drags it along.
      {true, 5, 100, 130, 98.3, 129.15, true},
      // Forward, body 30 ahead of the motion: turning right moves the motion
      // and takes the move back, so it stays put.
      {false, 5, 130, 100, 131.7, 100, true},
      // Just entering the band: step 1 drags, step 2 finds the gap below 25.
      {false, 5, 124, 100, 125.7, 100.85, true},
      // Past 70 the motion is dragged at full steering.
      {true, 5, 100, 175, 98.3, 173.3, false},
      {false, 5, 175, 100, 176.7, 100, false},
      // Reversing: left turns the body clockwise, right counter-clockwise.
      {true, -1, 100, 100, 101.7, 100, false},
      {false, -1, 100, 100, 98.3, 100, false},
      {true, -1, 100, 128, 101.7, 128, true},
      // At a standstill both keys turn the body counter-clockwise.
      {true, 0, 100, 100, 98.3, 100, false},
      {false, 0, 100, 100, 98.3, 100, false},
  };
  CarWorld world;
  TCar& car = *new TCar(world.race(), TRaceLayer::Screen, 100, 100, 0, "enemy", 0);
  for (const Case& c : cases) {
    car.Speed = c.speed;
    car.Heading = c.heading;
    car.MotionHeading = c.motion;
    car.Skidding = false;
    c.left ? car.SteerLeft() : car.SteerRight();
    const std::string what = std::string(c.left ? "left" : "right") + " at speed " +
                             std::to_string(c.speed) + " from " + std::to_string(c.heading) + "/" +
                             std::to_string(c.motion);
    EXPECT_NEAR(car.Heading, c.expectedHeading, 1e-9) << what;
    EXPECT_NEAR(car.MotionHeading, c.expectedMotion, 1e-9) << what;
    EXPECT_EQ(car.Skidding, c.skidding) << what;
  }
}

TEST(CarPhysics, HoldingRightSwingsTheBodyOutWhileTheMotionHolds) {
  CarWorld world;
  TPlayer& player = drivingPlayer(world, 0);
  player.Speed = 5;
  player.Heading = 130;
  player.MotionHeading = 100;
  world.press(TCarAction::SteerRight);
  for (int frame = 0; frame < 20; ++frame) {
    player.Move();
    const double gap = player.Heading - player.MotionHeading;
    ASSERT_LE(gap, 70) << frame;
    EXPECT_DOUBLE_EQ(player.MotionHeading, 100) << frame;
  }
  EXPECT_GT(player.Heading - player.MotionHeading, 60);
  // Let go and the following rule closes the gap.
  world.release(TCarAction::SteerRight);
  const double before = player.Heading - player.MotionHeading;
  player.Move();
  EXPECT_NEAR(player.Heading - player.MotionHeading, before - 1.7 * 0.78, 1e-9);
}

TEST(CarPhysics, TheMotionFollowsAtSteeringTimesGripThenByOnePointOne) {
  CarWorld world;
  TPlayer& player = drivingPlayer(world, 0);
  player.Heading = 0;
  player.MotionHeading = 10;
  const double gaps[] = {8.674, 7.348, 6.022, 4.696, 3.596, 2.496, 1.396, 0.296, -0.804, 0.296};
  for (const double gap : gaps) {
    player.Move();
    EXPECT_NEAR(player.MotionHeading - player.Heading, gap, 1e-9);
  }
}

TEST(CarPhysics, TractionComesFromEitherGroundProbe) {
  struct Case {
    bool front;
    bool rear;
    double traction;
  };
  const Case cases[] = {
      {true, true, 1.0}, {true, false, 1.0}, {false, true, 1.0}, {false, false, 0.3}};
  for (const Case& c : cases) {
    CarWorld world;
    TPlayer& player = drivingPlayer(world, 0);
    setProbes(player, c.front, c.rear);
    world.press(TCarAction::Accelerate);
    player.Move();
    EXPECT_DOUBLE_EQ(player.Traction, c.traction);
    EXPECT_DOUBLE_EQ(player.Speed, 0.045 * c.traction * 0.995);
  }
}

TEST(CarPhysics, OffTheRoadThePlayerLevelsAtThreeTenths) {
  CarWorld world;
  TPlayer& player = drivingPlayer(world, 0);
  setProbes(player, false, false);
  world.press(TCarAction::Accelerate);
  for (int frame = 0; frame < 4000; ++frame)
    player.Move();
  EXPECT_NEAR(player.Speed, 0.3 * 8.955, 1e-6);
}

TEST(CarPhysics, TheHandbrakeSkidsAndCostsMoreSpeedInEitherDirection) {
  struct Case {
    double speed;
    double thrust;  // what the handbrake leaves
  };
  const Case cases[] = {{5.0, -0.011}, {-1.5, 0.011}, {0.005, 0.02}, {-0.011, 0.02}};
  for (const Case& c : cases) {
    CarWorld world;
    TPlayer& player = drivingPlayer(world, 0);
    player.Speed = c.speed;
    player.Thrust = 0.02;
    world.press(TCarAction::Handbrake);
    world.drive(player);
    EXPECT_TRUE(player.Skidding);
    EXPECT_DOUBLE_EQ(player.Thrust, c.thrust) << c.speed;
    player.Speed = c.speed;
    player.Move();
    const double expected = (c.speed + c.thrust) * 0.995 * 0.992;
    EXPECT_DOUBLE_EQ(player.Speed, expected) << c.speed;
    EXPECT_EQ(std::signbit(player.Speed), std::signbit(c.speed + c.thrust));
    EXPECT_FALSE(player.Skidding) << "the slide lasts one frame";
  }
}

TEST(CarPhysics, CtrlIsAHandbrakeToo) {
  CarWorld world;
  TPlayer& player = drivingPlayer(world, 0);
  player.Speed = 4;
  world.press(TCarAction::SecondHandbrake);
  world.drive(player);
  EXPECT_TRUE(player.Skidding);
  EXPECT_DOUBLE_EQ(player.Thrust, -0.011);
}
