/*
 * Carries the race state's plumbing: services forwarded to TRaceServices, the world's shift and
 * its running offset, each seat's input, and the car tables that the cars' constructors fill
 * through enterPlayer and enterOpponent. The shift is read through the seat-0 player's motion
 * pointer, so nothing scrolls before that car has entered. TRaceSprite turns its layer into trait
 * bits once, and ShiftWorld and the sprite's Move both go by those bits.
 */
#include "race/race_state.h"

#include <algorithm>

#include "platform/picture.h"

TRaceState::TRaceState(TRaceServices services) : services_(std::move(services)) {}

TPicture* TRaceState::Picture(std::string_view name) const {
  return services_.Pictures.Find(name);
}

const TCarInfo& TRaceState::CarModel(std::int32_t index) const {
  return services_.Cars.at(static_cast<std::size_t>(index));
}

bool TRaceState::RaceScreenShown() const {
  return !services_.RaceScreenShown || services_.RaceScreenShown();
}

// Screen-layer sprites lack MovesWithWorld and stay put. The offset grows by the same amount the
// waypoints moved.
void TRaceState::ShiftWorld(double DX, double DY) {
  shiftWaypoints(Waypoints, WaypointCount, DX, DY);
  WorldOffsetX += DX;
  WorldOffsetY += DY;
  TOmegaSprite& sprites = Sprites();
  for (int i = 0; i < sprites.Count(); ++i) {
    TSprite* sprite = sprites.Items(i);
    if ((sprite->Traits & MovesWithWorld) != 0) {
      sprite->X = static_cast<float>(sprite->X + DX);
      sprite->Y = static_cast<float>(sprite->Y + DY);
    }
  }
}

void TRaceState::PrepareWaypoints() {
  ::PrepareWaypoints(Waypoints, WaypointCount, PathDistance);
}

// Only pointers and counts are cleared; the finishing table, the track tables and the input stay
// as they were.
void TRaceState::ForgetRace() {
  PlayerCar = nullptr;
  PlayerCars.fill(nullptr);
  PlayerCount = 0;
  playerMotion_ = nullptr;
  OpponentCars.fill(nullptr);
  OpponentCount = 0;
  StartArrows = nullptr;
}

double TRaceState::ShiftX() const {
  return PlayerCar != nullptr && playerMotion_ != nullptr
             ? playerMotion_->WorldShiftX + playerMotion_->PushX
             : 0.0;
}

double TRaceState::ShiftY() const {
  return PlayerCar != nullptr && playerMotion_ != nullptr
             ? playerMotion_->WorldShiftY + playerMotion_->PushY
             : 0.0;
}

// With share 0.7 and a shift of (10, -20), the sprite moves by (7, -14).
void TRaceState::scrollWithWorld(TSprite& sprite, double share) const {
  sprite.X = static_cast<float>(sprite.X + ShiftX() * share);
  sprite.Y = static_cast<float>(sprite.Y + ShiftY() * share);
}

void TRaceState::ShiftWaypointsWithWorld() {
  if (PlayerCar == nullptr)
    return;
  shiftWaypoints(Waypoints, WaypointCount, ShiftX(), ShiftY());
  WorldOffsetX += ShiftX();
  WorldOffsetY += ShiftY();
}

namespace {

std::size_t seatIndex(std::int32_t seat) {
  // Out-of-range seats are pinned to the nearest seat: -1 reads seat 0, and MostPlayers or above
  // reads the last seat.
  return static_cast<std::size_t>(std::clamp(seat, 0, MostPlayers - 1));
}

}  // namespace

const TCarInput& TRaceState::InputLeft(std::int32_t seat) const {
  return inputLeft_[seatIndex(seat)];
}

const TCarInput& TRaceState::TakePlayerInput(std::int32_t seat) {
  const std::size_t i = seatIndex(seat);
  // InputLeft then gives what driving left, while the caller gets the frame's full input.
  inputLeft_[i] = input_[i].AfterDriving();
  return input_[i];
}

void TRaceState::GiveInput(const TCarInput& input) {
  TPlayersInput inputs{};
  inputs[0] = input;
  GiveInputs(inputs);
}

void TRaceState::GiveInputs(const TPlayersInput& inputs) {
  // Both copies take the input, so InputLeft shows it whole until the car takes it.
  input_ = inputs;
  inputLeft_ = inputs;
}

std::span<TEnemyCar* const> TRaceState::Opponents() const {
  // The count is clamped to the table, so a negative count gives an empty span.
  const auto count = static_cast<std::size_t>(
      std::clamp(OpponentCount, 0, static_cast<std::int32_t>(OpponentCars.size())));
  return {OpponentCars.data(), count};
}

void TRaceState::enterOpponent(TEnemyCar& opponent) {
  if (OpponentCount < 0 || OpponentCount >= static_cast<std::int32_t>(OpponentCars.size()))
    return;
  OpponentCars[static_cast<std::size_t>(OpponentCount)] = &opponent;
  ++OpponentCount;
}

void TRaceState::enterPlayer(TPlayer& player, std::int32_t seat, const TPlayerMotion& motion) {
  if (seat < 0 || seat >= MostPlayers)
    return;
  PlayerCars[static_cast<std::size_t>(seat)] = &player;
  // PlayerCount becomes the highest seat entered plus one. The motion is kept by pointer, so it
  // must stay alive while the car is PlayerCar.
  PlayerCount = std::max(PlayerCount, seat + 1);
  if (seat == 0) {
    PlayerCar = &player;
    playerMotion_ = &motion;
  }
}

bool TRaceState::EveryPlayerFinished() const {
  const std::size_t count = Players().size();
  // Seat 0 counts as finished by PlayerFinished, every other seat by its SeatFinished entry.
  if (count == 0 || !PlayerFinished)
    return false;
  for (std::size_t seat = 1; seat < count; ++seat) {
    if (!SeatFinished[seat])
      return false;
  }
  return true;
}

std::span<TPlayer* const> TRaceState::Players() const {
  // Seats are taken in order; the first empty one ends the players.
  std::size_t count = 0;
  // With PlayerCount 3 and seat 1 empty, the span holds seat 0 alone.
  while (count < static_cast<std::size_t>(std::clamp(PlayerCount, 0, MostPlayers)) &&
         PlayerCars[count] != nullptr)
    ++count;
  return {PlayerCars.data(), count};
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

TRaceSprite::TRaceSprite(TRaceState& world, TRaceLayer layer)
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
