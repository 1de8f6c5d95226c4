#include "cars/player.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/form.h"
#include "cars/enemy_car.h"
#include "cars/progress.h"

namespace {

constexpr double kDegrees = std::numbers::pi / 180.0;
constexpr double kContactRadius = 200.0;
constexpr double kSpeedKeptAfterContact = 0.99;

}  // namespace

TPlayer::TPlayer(TOmegaSprite* engine, double centreX, double centreY, int carIndex,
                 const std::string& name, double heading)
    : TCar(engine, centreX, centreY, carIndex, name, heading) {
  NextCheckpoint = 0;
  LapsDone = 0;
  LapTiming = false;
  PlaceTracking = true;
  LapTime = {};
  BestLap = NoTime;
}

void TPlayer::Move() {
  if (ControlsEnabled) {
    DriveByKeys();
  } else {
    // Rolling out: whatever is left below the coasting rate only drag wears
    // away.
    PatternIndex = 2;
    Thrust = 0.0;
    if (Speed > CoastRate) {
      Speed -= CoastRate;
    } else if (Speed < -CoastRate) {
      Speed += CoastRate;
    }
  }

  measurePlayerProgress(*Form1, *this);
  if (PlaceTracking)
    placePlayer(*Form1, *this);

  takeTractionFromProbes();
  // The car stays in the middle of the screen; the world moves the other way.
  const double heading = MotionHeading * kDegrees;
  WorldShiftX = -std::cos(heading) * Speed;
  WorldShiftY = -std::sin(heading) * Speed;
  applyThrustAndDrag(1.0);
  followHeading();
  UpdateCorners();

  PushX = 0.0;
  PushY = 0.0;
  touchOpponents();
}

void TPlayer::touchOpponents() {
  TForm1& form = *Form1;
  const int count = std::clamp(form.OpponentCount, 0, static_cast<int>(form.OpponentCars.size()));
  for (int i = 0; i < count; ++i) {
    const TEnemyCar* opponent = form.OpponentCars[static_cast<std::size_t>(i)];
    if (opponent == nullptr)
      continue;
    const double dx = CentreX() - opponent->CentreX();
    const double dy = CentreY() - opponent->CentreY();
    // A far opponent keeps the flag it had.
    if (std::sqrt(dx * dx + dy * dy) >= kContactRadius)
      continue;
    InContact[static_cast<std::size_t>(i)] = QuadsOverlap(Corners, opponent->Corners);
  }
  for (int i = 0; i < count; ++i) {
    const TEnemyCar* opponent = form.OpponentCars[static_cast<std::size_t>(i)];
    if (opponent == nullptr || !InContact[static_cast<std::size_t>(i)])
      continue;
    bumpInto(*opponent);
  }
}

void TPlayer::bumpInto(const TCar& opponent) {
  const TCornerPoint n = awayFrom(opponent, *this);
  // The push follows the other car's direction of travel, so a car that is
  // driving sideways into the player shoves harder along that axis.
  TCornerPoint u{0.0, 0.0};
  if (opponent.Speed != 0.0) {
    const double h = opponent.MotionHeading * kDegrees;
    u = {std::cos(h), std::sin(h)};
  }
  const double turn = contactTurn(opponent);
  PushX -= (std::abs(u.X / 2.0) + 0.5) * (n.X * 2.0);
  PushY -= (std::abs(u.Y / 2.0) + 0.5) * (n.Y * 2.0);
  Speed *= kSpeedKeptAfterContact;
  MotionHeading += turn;
  Heading += turn;
}
