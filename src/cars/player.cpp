#include "cars/player.h"

#include <cmath>

#include "cars/enemy_car.h"
#include "cars/race_places.h"
#include "race/angles.h"

namespace {

constexpr double kPlayerContactRadius = 200.0;
constexpr double kPlayerSpeedKeptAfterContact = 0.99;

}  // namespace

TPlayer::TPlayer(TRaceState& world, double centreX, double centreY, int carIndex,
                 const std::string& name, double heading, std::int32_t seat)
    : TCar(world, seat == 0 ? TRaceLayer::Screen : TRaceLayer::Ground, centreX, centreY, carIndex,
           name, heading),
      Seat(seat) {
  world.enterPlayer(*this, seat, *this);
  NextCheckpoint = 0;
  LapsDone = 0;
  LapTiming = false;
  PlaceTracking = true;
  LapTime = {};
  BestLap = NoTime;
}

void TPlayer::Move() {
  if (Seat == 0) {
    moveAsFirstPlayer();
  } else {
    moveOverGround();
  }
}

void TPlayer::driveAndPlace() {
  if (ControlsEnabled) {
    DriveByKeys(World.TakePlayerInput(Seat));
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

  measurePlayerProgress(World, *this);
  if (PlaceTracking)
    placePlayer(World, *this);
}

void TPlayer::moveAsFirstPlayer() {
  driveAndPlace();
  takeTractionFromProbes();
  // The car stays in the middle of the screen; the world moves the other way.
  const double heading = MotionHeading * RadiansPerDegree;
  WorldShiftX = -std::cos(heading) * Speed;
  WorldShiftY = -std::sin(heading) * Speed;
  steerAndTouch();
}

void TPlayer::moveOverGround() {
  // Fixed to the ground like an opponent: it takes the world's scroll, then
  // moves itself by its own motion, in the order an opponent does.
  followWorld();
  driveAndPlace();
  takeTractionFromProbes();
  const double heading = MotionHeading * RadiansPerDegree;
  X = static_cast<float>(X + std::cos(heading) * Speed);
  Y = static_cast<float>(Y + std::sin(heading) * Speed);
  steerAndTouch();
  // The pushes that would move the world under the first player's car move
  // this car the other way instead.
  X = static_cast<float>(X - PushX);
  Y = static_cast<float>(Y - PushY);
  PushX = 0.0;
  PushY = 0.0;
}

void TPlayer::steerAndTouch() {
  applyThrustAndDrag(1.0);
  followHeading();
  UpdateCorners();
  PushX = 0.0;
  PushY = 0.0;
  touchOpponents();
}

TPlayerLapState TPlayer::LapState() const {
  TPlayerLapState state;
  state.Armed = Armed;
  state.NextCheckpoint = NextCheckpoint;
  state.LapsDone = LapsDone;
  state.LapTiming = LapTiming;
  state.LapTime = LapTime;
  state.BestLap = BestLap;
  state.FinishPlace = FinishPlace;
  return state;
}

void TPlayer::SetLapState(const TPlayerLapState& state) {
  Armed = state.Armed;
  NextCheckpoint = state.NextCheckpoint;
  LapsDone = state.LapsDone;
  LapTiming = state.LapTiming;
  LapTime = state.LapTime;
  BestLap = state.BestLap;
  FinishPlace = state.FinishPlace;
}

void TPlayer::touchOpponents() {
  const std::span<TEnemyCar* const> opponents = World.Opponents();
  for (std::size_t i = 0; i < opponents.size(); ++i) {
    const TEnemyCar* opponent = opponents[i];
    const double dx = CentreX() - opponent->CentreX();
    const double dy = CentreY() - opponent->CentreY();
    // A far opponent keeps the flag it had.
    if (std::sqrt(dx * dx + dy * dy) >= kPlayerContactRadius)
      continue;
    InContact[i] = QuadsOverlap(Corners, opponent->Corners);
  }
  for (std::size_t i = 0; i < opponents.size(); ++i) {
    if (InContact[i])
      bumpInto(*opponents[i]);
  }
  // The other players' cars, after the opponents: a race of one player has
  // none, and is what it always was.
  for (const TPlayer* other : World.Players()) {
    if (other == this)
      continue;
    const std::size_t flag = static_cast<std::size_t>(MostOpponents + other->Seat);
    const double dx = CentreX() - other->CentreX();
    const double dy = CentreY() - other->CentreY();
    if (std::sqrt(dx * dx + dy * dy) < kPlayerContactRadius)
      InContact[flag] = QuadsOverlap(Corners, other->Corners);
    if (InContact[flag])
      bumpInto(*other);
  }
}

void TPlayer::bumpInto(const TCar& opponent) {
  const TCornerPoint n = awayFrom(opponent, *this);
  // The push follows the other car's direction of travel, so a car that is
  // driving sideways into the player shoves harder along that axis.
  TCornerPoint u{0.0, 0.0};
  if (opponent.Speed != 0.0) {
    const double h = opponent.MotionHeading * RadiansPerDegree;
    u = {std::cos(h), std::sin(h)};
  }
  const double turn = contactTurn(opponent);
  PushX -= (std::abs(u.X / 2.0) + 0.5) * (n.X * 2.0);
  PushY -= (std::abs(u.Y / 2.0) + 0.5) * (n.Y * 2.0);
  Speed *= kPlayerSpeedKeptAfterContact;
  MotionHeading += turn;
  Heading += turn;
}
