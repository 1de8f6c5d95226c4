/*
 * Checks what a freshly built TCar holds and how its corner quadrilateral and ground probes follow
 * the heading. Every test makes a CarWorld, whose in-memory pictures give each car frame a known
 * 40 x 60 size, and places cars straight on the screen layer through newCar. Construction alone
 * sets the size, angles, markers and probes. UpdateCorners is what rotates the corners and moves
 * the probes. ApplyStats is what loads a model's figures from the world's car table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "cars/car.h"
#include "cars/car_world.h"
#include "cars/ground_point.h"
#include "platform/image_list_file.h"

using car_testing::CarWorld;

namespace {

constexpr double kDegrees = std::numbers::pi / 180.0;

// The car is given by its centre: with the 40 x 60 pictures, a centre of (300, 200) puts the
// top-left at (280, 170).
TCar& newCar(CarWorld& world, int carIndex, double cx, double cy, double heading) {
  return *new TCar(world.race(), TRaceLayer::Screen, cx, cy, carIndex, "enemy", heading);
}

}  // namespace

// Model index and picture name differ, so index 0 must draw "car2"; the image's own name proves
// which picture was picked.
TEST(CarModel, EachModelDrawsItsRacePictureWhichIsNotInIndexOrder) {
  CarWorld world;
  const char* pictures[] = {"car2", "car3", "car1", "car4", "car5"};
  for (int index = 0; index < 5; ++index) {
    EXPECT_STREQ(RacePictureName(index), pictures[index]);
    TCar& car = newCar(world, index, 100, 100, 0);
    ASSERT_NE(car.Image(), nullptr);
    EXPECT_EQ(car.Image()->Name(), pictures[index]) << "model " << index;
  }
}

TEST(CarModel, ConstructionOfAFortyBySixtyCar) {
  CarWorld world;
  TCar& car = newCar(world, 2, 300, 200, 30);
  EXPECT_EQ(car.Width, 40);
  EXPECT_EQ(car.Height, 60);
  EXPECT_FLOAT_EQ(car.X, 280.0f);
  EXPECT_FLOAT_EQ(car.Y, 170.0f);
  EXPECT_NEAR(car.ExhaustRadius, 24.037, 1e-3);
  EXPECT_NEAR(car.ExhaustAngleA, 293.690, 1e-3);
  EXPECT_NEAR(car.ExhaustAngleB, 246.310, 1e-3);
  // 17 and 27 are the half-width and half-height less 3, so each corner angle points from the
  // centre to an inset corner.
  const double phi = std::atan(27.0 / 17.0) / kDegrees;
  EXPECT_NEAR(phi, 57.80, 0.01);
  EXPECT_DOUBLE_EQ(car.CornerAngles[0], 180.0 - phi);
  EXPECT_DOUBLE_EQ(car.CornerAngles[1], phi - 180.0);
  EXPECT_DOUBLE_EQ(car.CornerAngles[2], -phi);
  EXPECT_DOUBLE_EQ(car.CornerAngles[3], phi);
  // Until the first move the quadrilateral is the unrotated frame inset by 2.
  const TQuad inset{{{282, 172}, {282, 228}, {318, 228}, {318, 172}}};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_DOUBLE_EQ(car.Corners[k].X, inset[k].X) << k;
    EXPECT_DOUBLE_EQ(car.Corners[k].Y, inset[k].Y) << k;
  }
  EXPECT_DOUBLE_EQ(car.Heading, 30.0);
  EXPECT_DOUBLE_EQ(car.MotionHeading, 30.0);
  // The sprite angle runs 90 degrees behind the heading, so heading 30 gives -60.
  EXPECT_FLOAT_EQ(car.Angle, -60.0f);
  EXPECT_EQ(car.Z(), 50);
  EXPECT_FLOAT_EQ(car.PivotX, 0.5f);
  EXPECT_FLOAT_EQ(car.PivotY, 0.5f);
  EXPECT_EQ(car.PatternIndex, 0);
  EXPECT_EQ(car.Name, "enemy");
  EXPECT_FALSE(car.Skidding);
  EXPECT_TRUE(car.Armed);
  for (bool contact : car.InContact)
    EXPECT_FALSE(contact);
}

TEST(CarModel, MarkersAndGroundProbesAreCreatedWithTheCar) {
  CarWorld world;
  TCar& car = newCar(world, 0, 300, 200, 0);
  // Both arrows start hidden at Z 510, pivoted on their left end; their 70 x 10 frame centred on
  // the car gives 300 - 35 and 200 - 5.
  const std::pair<TArrow*, int> markers[] = {{car.HeadingArrow, 0}, {car.MotionArrow, 1}};
  for (const auto& [marker, kind] : markers) {
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->PatternIndex, kind);
    EXPECT_EQ(marker->Name, "arrow");
    EXPECT_FALSE(marker->Visible);
    EXPECT_EQ(marker->Z(), 510);
    EXPECT_FLOAT_EQ(marker->PivotX, 0.0f);
    EXPECT_FLOAT_EQ(marker->PivotY, 0.5f);
    EXPECT_FLOAT_EQ(marker->X, 280.0f + 20 - 35);
    EXPECT_FLOAT_EQ(marker->Y, 170.0f + 30 - 5);
  }
  const TGroundPoint* front = car.GroundProbes[0];
  const TGroundPoint* rear = car.GroundProbes[1];
  ASSERT_NE(front, nullptr);
  ASSERT_NE(rear, nullptr);
  // Before any UpdateCorners the probes sit 10 pixels above and below the centre; once corners are
  // updated they sit 20 pixels out along the heading.
  EXPECT_DOUBLE_EQ(front->ProbeAngle, 90.0);
  EXPECT_DOUBLE_EQ(rear->ProbeAngle, -90.0);
  EXPECT_FLOAT_EQ(front->X + front->Width / 2.0f, 300.0f);
  EXPECT_FLOAT_EQ(front->Y + front->Height / 2.0f, 190.0f);
  EXPECT_FLOAT_EQ(rear->Y + rear->Height / 2.0f, 210.0f);
}

TEST(CarModel, ApplyStatsCopiesTheModelAndTheSharedTuning) {
  CarWorld world;
  for (int index = 0; index < 5; ++index) {
    TCar& car = newCar(world, index, 100, 100, 0);
    car.Speed = 3;
    car.Thrust = 0.2;
    // Speed and thrust are set beforehand so the test sees ApplyStats zero them; the last six
    // figures are the same for every model.
    car.ApplyStats();
    const TCarInfo& model = world.cars()[static_cast<std::size_t>(index)];
    EXPECT_DOUBLE_EQ(car.MaxSpeed, model.MaxSpeed);
    EXPECT_DOUBLE_EQ(car.Acceleration, model.Acceleration);
    EXPECT_DOUBLE_EQ(car.Steering, model.Steering);
    EXPECT_DOUBLE_EQ(car.Grip, model.Grip);
    EXPECT_DOUBLE_EQ(car.Speed, 0.0);
    EXPECT_DOUBLE_EQ(car.Thrust, 0.0);
    EXPECT_DOUBLE_EQ(car.MaxReverse, -2.0);
    EXPECT_DOUBLE_EQ(car.BrakeRate, 0.025);
    EXPECT_DOUBLE_EQ(car.CoastRate, 0.011);
    EXPECT_DOUBLE_EQ(car.SlideFactor, 0.5);
    EXPECT_DOUBLE_EQ(car.Drag, 0.005);
    EXPECT_DOUBLE_EQ(car.SkidDrag, 0.008);
  }
}

// Heading 90 points the nose down the screen, the way the 40 x 60 picture stands, so the corners
// fall on the frame inset by 3; only their order differs from the unmoved quadrilateral.
TEST(CarModel, CornersAtHeadingNinetyAreTheFrameInsetByThree) {
  CarWorld world;
  TCar& car = newCar(world, 0, 300, 200, 90);
  car.UpdateCorners();
  const TQuad expected{{{283, 227}, {283, 173}, {317, 173}, {317, 227}}};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(car.Corners[k].X, expected[k].X, 1e-4) << k;
    EXPECT_NEAR(car.Corners[k].Y, expected[k].Y, 1e-4) << k;
  }
  // The nose points down the screen: the front probe is 20 pixels below.
  EXPECT_NEAR(car.GroundProbes[0]->X, 300.0, 1e-4);
  EXPECT_NEAR(car.GroundProbes[0]->Y, 220.0, 1e-4);
  EXPECT_NEAR(car.GroundProbes[1]->Y, 180.0, 1e-4);
}

TEST(CarModel, CornersAndProbesTurnWithTheHeading) {
  CarWorld world;
  // 725 and -30 check that headings outside 0..360 rotate like their equivalents.
  for (const double heading : {0.0, 45.0, 200.0, -30.0, 725.0}) {
    TCar& car = newCar(world, 0, 300, 200, heading);
    car.UpdateCorners();
    const double h = heading * kDegrees;
    EXPECT_NEAR(car.GroundProbes[0]->X, 300 + 20 * std::cos(h), 1e-3) << heading;
    EXPECT_NEAR(car.GroundProbes[0]->Y, 200 + 20 * std::sin(h), 1e-3) << heading;
    EXPECT_NEAR(car.GroundProbes[1]->X, 300 - 20 * std::cos(h), 1e-3) << heading;
    // Every corner lies 31.91 from the centre; the long sides (54) run along
    // the heading.
    for (const TCornerPoint& corner : car.Corners) {
      EXPECT_NEAR(std::hypot(corner.X - 300, corner.Y - 200), std::sqrt(17.0 * 17 + 27 * 27), 1e-3);
    }
    // Corners 0 and 1 span a long side: its length is 2 x 27, and its projection on the heading
    // equals that length, so the side runs along the heading.
    const double sideX = car.Corners[1].X - car.Corners[0].X;
    const double sideY = car.Corners[1].Y - car.Corners[0].Y;
    EXPECT_NEAR(std::hypot(sideX, sideY), 54.0, 1e-3) << heading;
    EXPECT_NEAR(std::abs(sideX * std::cos(h) + sideY * std::sin(h)), 54.0, 1e-3) << heading;
  }
}

// After an empty image list is loaded, model 4 finds no picture; the car falls back to 10 x 10 and
// UpdateCorners still yields finite coordinates.
TEST(CarModel, AMissingCarPictureLeavesTheBaseSizeWithoutFailing) {
  CarWorld world;
  world.pictures().LoadFromMemory(platform::serializeImageList({}), "empty");
  TCar& car = newCar(world, 4, 100, 100, 0);
  EXPECT_EQ(car.Image(), nullptr);
  EXPECT_EQ(car.Width, 10);
  EXPECT_EQ(car.Height, 10);
  car.UpdateCorners();
  EXPECT_TRUE(std::isfinite(car.Corners[0].X));
}
