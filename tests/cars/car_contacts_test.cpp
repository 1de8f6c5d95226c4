#include <gtest/gtest.h>

#include <cmath>

#include "cars/car_world.h"
#include "cars/ground_point.h"

using car_testing::CarWorld;

namespace {

void onRoad(TCar& car) {
  for (TGroundPoint* probe : car.GroundProbes)
    probe->OnRoad = true;
}

}  // namespace

TEST(CarContacts, ThePlayerPushesTheWorldAlongTheOtherCarsDirection) {
  CarWorld world;
  TPlayer& player = world.addPlayer(0, 0);
  onRoad(player);
  player.Speed = 3;
  // An opponent 20 pixels to the right, crossing downward.
  TEnemyCar& opponent = world.addOpponent(416, 321, 0, 90);
  opponent.Speed = 2;
  opponent.UpdateCorners();
  player.Move();
  EXPECT_TRUE(player.InContact[0]);
  // n = (-1, 0) from the opponent to the player; u = (0, 1).
  EXPECT_NEAR(player.PushX, 1.0, 1e-12);
  EXPECT_NEAR(player.PushY, 0.0, 1e-12);
  // Rolling out, then 99 % of it kept; the opponent crosses from the left of
  // the player's travel to its right, so both headings turn by +1.5.
  EXPECT_DOUBLE_EQ(player.Speed, (3 - 0.011) * 0.995 * 0.99);
  EXPECT_DOUBLE_EQ(player.Heading, 1.5);
  EXPECT_DOUBLE_EQ(player.MotionHeading, 1.5);

  // The next frame starts the pushes again from zero.
  opponent.X += 300;
  opponent.UpdateCorners();
  player.InContact[0] = false;
  player.Move();
  EXPECT_DOUBLE_EQ(player.PushX, 0.0);
  EXPECT_DOUBLE_EQ(player.PushY, 0.0);
}

TEST(CarContacts, APlayerContactTurnsByTheSideTheVelocitiesCross) {
  struct Case {
    double opponentHeading;
    double opponentSpeed;
    double turn;
  };
  // The player travels along +x at speed 3.
  const Case cases[] = {{90, 2, 1.5}, {-90, 2, -1.5}, {0, 2, 0.0}, {90, 0, 0.0}, {90, -2, -1.5}};
  for (const Case& c : cases) {
    CarWorld world;
    TPlayer& player = world.addPlayer(0, 0);
    player.Speed = 3;
    TEnemyCar& opponent = world.addOpponent(416, 321, 0, c.opponentHeading);
    opponent.Speed = c.opponentSpeed;
    opponent.UpdateCorners();
    player.Move();
    ASSERT_TRUE(player.InContact[0]);
    EXPECT_DOUBLE_EQ(player.Heading, c.turn) << c.opponentHeading << " " << c.opponentSpeed;
  }
}

TEST(CarContacts, CoincidingCentresArePushedAlongOneOne) {
  CarWorld world;
  TPlayer& player = world.addPlayer(0, 0);
  TEnemyCar& opponent = world.addOpponent(396, 321, 0, 0);
  opponent.UpdateCorners();
  // A standing opponent adds no direction: the world moves by (-1, -1).
  player.Move();
  EXPECT_DOUBLE_EQ(player.PushX, -1.0);
  EXPECT_DOUBLE_EQ(player.PushY, -1.0);

  // The opponent pushes itself along (1, 1) scaled by its own direction; it
  // starts 2 pixels short so that its own travel brings the centres together.
  player.PushX = 0;
  player.PushY = 0;
  opponent.X = 374;
  opponent.Speed = 2;
  onRoad(opponent);
  opponent.Move();
  ASSERT_TRUE(opponent.TouchingPlayer);
  EXPECT_NEAR(opponent.X, 376 + 2.0, 1e-4);
  EXPECT_NEAR(opponent.Y, 291 + 1.0, 1e-4);
}

TEST(CarContacts, AnOpponentPushesItselfAlongItsOwnDirectionAndKeeps95Percent) {
  CarWorld world;
  TEnemyCar& a = world.addOpponent(400, 300, 0, 0);
  TEnemyCar& b = world.addOpponent(424, 300, 0, 90);
  onRoad(a);
  a.Speed = 4;
  b.Speed = 1;
  b.UpdateCorners();
  world.setWaypoints({{1000, 1000}});
  a.Move();
  ASSERT_TRUE(a.InContact[1]);
  EXPECT_FALSE(a.InContact[0]) << "a car never touches itself";
  // Rolling out (not racing): thrust -CoastRate/2 times 1.2, then drag.
  const double speed = (4 - 1.2 * 0.0055) * 0.995;
  // Centre after travel (404, 300): n = (-1, 0), u = (1, 0).
  EXPECT_NEAR(a.X, 380 + 4 - 2.0, 1e-4);
  EXPECT_NEAR(a.Y, 270, 1e-4);
  EXPECT_DOUBLE_EQ(a.Speed, speed * 0.95);
  EXPECT_DOUBLE_EQ(a.Heading, 1.5);
  EXPECT_DOUBLE_EQ(a.MotionHeading, 1.5);
}

TEST(CarContacts, CarsFartherThanTwoHundredAreNotTestedAndKeepTheirFlag) {
  CarWorld world;
  TPlayer& player = world.addPlayer(0, 0);
  TEnemyCar& far = world.addOpponent(396 + 250, 321, 0, 90);
  far.UpdateCorners();
  player.InContact[0] = true;
  player.Move();
  // A stale flag still gives its response.
  EXPECT_TRUE(player.InContact[0]);
  EXPECT_DOUBLE_EQ(player.PushX, 1.0);
  // Once within range the flag is tested afresh.
  far.X -= 100;
  far.UpdateCorners();
  player.Move();
  EXPECT_FALSE(player.InContact[0]);
  EXPECT_DOUBLE_EQ(player.PushX, 0.0);
}

TEST(CarContacts, WhenThePlayerAndAnOpponentTouchBothRespond) {
  CarWorld world;
  TPlayer& player = world.addPlayer(0, 0);
  player.ControlsEnabled = true;
  TEnemyCar& opponent = world.addOpponent(420, 321, 0, 180);
  opponent.Racing = false;
  opponent.Speed = 1;
  player.Speed = 1;
  world.setWaypoints({{-5000, 321}});
  world.frame();
  world.frame();
  EXPECT_TRUE(player.InContact[0]);
  EXPECT_TRUE(opponent.TouchingPlayer);
  // The opponent on the right is pushed on to the right with the world, and
  // pushes itself the same way.
  EXPECT_GT(player.PushX, 0.0);
  EXPECT_LT(opponent.Speed, 0.96);
}
