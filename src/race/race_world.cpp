#include "race/race_world.h"

#include <algorithm>

#include "cars/dashboard.h"
#include "cars/enemy_car.h"
#include "cars/player.h"
#include "platform/image_list.h"
#include "race/raceability.h"

TRaceWorld::TRaceWorld(TRaceServices services) : services_(std::move(services)) {}

TOmegaImage* TRaceWorld::Picture(std::string_view name) const {
  return services_.Pictures.Find(name);
}

const TCarInfo& TRaceWorld::CarModel(std::int32_t index) const {
  return services_.Cars.at(static_cast<std::size_t>(index));
}

bool TRaceWorld::RaceScreenShown() const {
  return !services_.RaceScreenShown || services_.RaceScreenShown();
}

void TRaceWorld::SetUpRace(const TRaceSetup& setup) {
  ForgetRace();
  const std::int32_t opponents = std::clamp(setup.Opponents, 0, MostOpponents);
  // A track the race cannot run on is refused before the first sprite or
  // random draw, so a refusal leaves nothing of the race behind.
  const TRaceTables tables = readRaceableTrack(setup.TrackFile, opponents);
  PlayerProgress = 0;
  OpponentProgress.fill(0);
  // The order of creation is also the engine's order among sprites of equal
  // Z, and the order of the random draws; both are part of the race.
  new TPanel(*this, 0, 466, 0);
  new TPanel(*this, 0, 472, 1);
  RaceOpponents = opponents;
  WallPattern = Random(5);
  LoadTrack(tables);
  RaceLaps = setup.Laps;
  // The player takes the slot after the opponents' slots.
  const TGridSlot slot = GridSlots[static_cast<std::size_t>(RaceOpponents + 1)];
  PlayerCar = new TPlayer(*this, PlayerCarX, PlayerCarY, setup.Car, "player", slot.Heading);
  new TSpeedArrow(*this, 0, 480, PlayerCar->MaxSpeed, PlayerCar->MaxReverse);
  new TRadarArrow(*this, 171, 569);
  for (int i = 0; i < RaceOpponents; ++i) {
    const TGridSlot& grid = GridSlots[static_cast<std::size_t>(i + 1)];
    // Opponents only ever drive cars the player has unlocked.
    const int model = Random(std::max(1, setup.UnlockedCars));
    new TEnemyCar(*this, grid.X, grid.Y, model, "enemy", grid.Heading, i);
  }
  ShiftWorld(PlayerCarX - slot.X, PlayerCarY - slot.Y);
  PrepareWaypoints();
  PlayerFinished = false;
}

void TRaceWorld::ShiftWorld(double DX, double DY) {
  shiftWaypoints(Waypoints, WaypointCount, DX, DY);
  TOmegaSprite& sprites = Sprites();
  for (int i = 0; i < sprites.Count(); ++i) {
    TSprite* sprite = sprites.Items(i);
    if ((sprite->Traits & MovesWithWorld) != 0) {
      sprite->X = static_cast<float>(sprite->X + DX);
      sprite->Y = static_cast<float>(sprite->Y + DY);
    }
  }
}

void TRaceWorld::PrepareWaypoints() {
  ::PrepareWaypoints(Waypoints, WaypointCount, PathDistance);
}

void TRaceWorld::ForgetRace() {
  PlayerCar = nullptr;
  OpponentCars.fill(nullptr);
  OpponentCount = 0;
  StartArrows = nullptr;
}

double TRaceWorld::ShiftX() const {
  return PlayerCar != nullptr ? PlayerCar->WorldShiftX + PlayerCar->PushX : 0.0;
}

double TRaceWorld::ShiftY() const {
  return PlayerCar != nullptr ? PlayerCar->WorldShiftY + PlayerCar->PushY : 0.0;
}

void TRaceWorld::scrollWithWorld(TSprite& sprite, double share) const {
  sprite.X = static_cast<float>(sprite.X + ShiftX() * share);
  sprite.Y = static_cast<float>(sprite.Y + ShiftY() * share);
}

void TRaceWorld::ShiftWaypointsWithWorld() {
  if (PlayerCar == nullptr)
    return;
  shiftWaypoints(Waypoints, WaypointCount, ShiftX(), ShiftY());
}

std::span<TEnemyCar* const> TRaceWorld::Opponents() const {
  const auto count = static_cast<std::size_t>(
      std::clamp(OpponentCount, 0, static_cast<std::int32_t>(OpponentCars.size())));
  return {OpponentCars.data(), count};
}

void TRaceWorld::enterOpponent(TEnemyCar& opponent) {
  if (OpponentCount < 0 || OpponentCount >= static_cast<std::int32_t>(OpponentCars.size()))
    return;
  OpponentCars[static_cast<std::size_t>(OpponentCount)] = &opponent;
  ++OpponentCount;
}

namespace {

std::uint32_t traitsOf(TRaceLayer layer) {
  switch (layer) {
    case TRaceLayer::Screen:
      return 0;
    case TRaceLayer::Ground:
      return MovesWithWorld;
    case TRaceLayer::Road:
      return MovesWithWorld | CountsAsRoad;
  }
  return 0;
}

}  // namespace

TRaceSprite::TRaceSprite(TRaceWorld& world, TRaceLayer layer)
    : TSprite(&world.Sprites()), World(world) {
  Traits = traitsOf(layer);
}

void TRaceSprite::Move() {
  if ((Traits & MovesWithWorld) != 0)
    followWorld();
}

void TRaceSprite::followWorld(double share) {
  World.scrollWithWorld(*this, share);
}
