/*
 * Drives the first player's dashboard sprites on the screen layer from World.PlayerCar. Each Move
 * returns early while there is no player's car, leaving the sprite as it last was. The panel picks
 * its picture by forward or reverse. The needle's Angle comes from speed as a share of the limit,
 * and the radar arrow turns toward the next checkpoint.
 */
#include "cars/dashboard.h"

#include <cmath>

#include "cars/player.h"
#include "race/angles.h"
#include "race/race_frame.h"

namespace {

// The needle sweeps 190 degrees from rest to full speed, forward or reverse.
constexpr double kNeedleSweep = 190.0;

}  // namespace

TPanel::TPanel(TRaceState& world, double x, double y, int kind)
    : TRaceSprite(world, TRaceLayer::Screen), Kind(kind) {
  Traits |= OnFirstPlayersDashboard;
  const char* picture = kind == 0 ? "speeder" : "upspeeder";
  SetImage(world.Picture(picture));
  Name = picture;
  PatternIndex = 0;
  Visible = true;
  Alpha = 255;
  SetZ(kind == 0 ? ZDashboard : ZDashboardTop);
  X = static_cast<float>(x);
  Y = static_cast<float>(y);
}

void TPanel::Move() {
  // Only the lower panel changes its picture; kind 1 is static.
  if (Kind != 0)
    return;
  const TPlayer* car = World.PlayerCar;
  if (car == nullptr)
    return;
  // Pattern 1 shows while reversing.
  PatternIndex = car->Speed >= 0 ? 0 : 1;
}

TSpeedArrow::TSpeedArrow(TRaceState& world, double x, double y, double maxSpeed, double maxReverse)
    : TRaceSprite(world, TRaceLayer::Screen), MaxSpeed(maxSpeed), MaxReverse(maxReverse) {
  Traits |= OnFirstPlayersDashboard;
  SetImage(world.Picture("blank"));
  Name = "speedarrow";
  PatternIndex = 0;
  X = static_cast<float>(x);
  Y = static_cast<float>(y);
  PivotX = 0.5f;
  PivotY = 1.0f;
  SetZ(ZMarkers);
  Visible = true;
  Needle = 0.0;
  Angle = -315.0f;
}

void TSpeedArrow::Move() {
  const TPlayer* car = World.PlayerCar;
  if (car == nullptr)
    return;
  // Reversing swings the needle over the same scale as driving forward.
  if (car->Speed >= 0) {
    // For example, with MaxSpeed 10 and Speed 5, Needle is 95 and Angle is 180 - (95 - 495) - 90 =
    // 490.
    Needle = car->Speed / MaxSpeed * kNeedleSweep;
  } else {
    Needle = std::abs(car->Speed) / (-MaxReverse) * kNeedleSweep;
  }
  // Equivalent to 585 - Needle, so a faster car turns the needle the other way by the same
  // degrees.
  Angle = static_cast<float>(180.0 - (Needle - 495.0) - 90.0);
}

TRadarArrow::TRadarArrow(TRaceState& world, double centreX, double centreY)
    : TRaceSprite(world, TRaceLayer::Screen) {
  Traits |= OnFirstPlayersDashboard;
  SetImage(world.Picture("radararrow"));
  Name = "radararrow";
  PatternIndex = 0;
  X = static_cast<float>(centreX - Width / 2.0);
  Y = static_cast<float>(centreY - Height / 2.0);
  PivotX = 0.5f;
  PivotY = 0.5f;
  SetZ(ZMarkers);
  Visible = true;
  Angle = 0.0f;
}

void TRadarArrow::Move() {
  const TPlayer* car = World.PlayerCar;
  if (car == nullptr)
    return;
  const double dx = car->CentreX() - car->NextCheckpointX;
  const double dy = car->CentreY() - car->NextCheckpointY;
  // The direction from the checkpoint to the player.
  double direction = 0.0;
  // Builds the direction by quadrant from atan. For example, dx = -1 and dy = 1 gives -45 - 180 =
  // -225, the same direction as 135. With the car on the checkpoint (dx = dy = 0), it gives -90.
  if (dx > 0) {
    direction = std::atan(dy / dx) / RadiansPerDegree;
  } else if (dx < 0) {
    if (dy > 0) {
      direction = std::atan(dy / dx) / RadiansPerDegree - 180.0;
    } else if (dy < 0) {
      direction = std::atan(dy / dx) / RadiansPerDegree + 180.0;
    } else {
      direction = 180.0;
    }
  } else {
    direction = dy > 0 ? 90.0 : -90.0;
  }
  // Turned around toward the checkpoint, for a picture that points up.
  Angle = static_cast<float>(direction + 90.0 + 180.0);
}
