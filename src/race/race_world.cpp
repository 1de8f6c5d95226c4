/*
 * Builds one race from a setup, steps it frame by frame, ticks its clock between frames and
 * records inputs and clock drift for a replay. SetUpRace must come first: it clears the recording,
 * counters and car pointers, then creates the sprites in a fixed order of random draws. Each
 * StepFrame records its input against what the previous frame left, moves every sprite and runs
 * the start sequence. Sprites fixed to the ground scroll in their own Move through
 * scrollWithWorld, while ShiftWaypointsWithWorld keeps the waypoints with them; ShiftWorld moves
 * both at once.
 */
#include "race/race_world.h"

#include <algorithm>

#include "cars/dashboard.h"
#include "cars/enemy_car.h"
#include "cars/player.h"
#include "platform/picture.h"
#include "race/race_frame.h"
#include "race/raceability.h"
#include "race/start_arrows.h"

TRaceWorld::TRaceWorld(TRaceServices services) : services_(std::move(services)) {}

TPicture* TRaceWorld::Picture(std::string_view name) const {
  return services_.Pictures.Find(name);
}

const TCarInfo& TRaceWorld::CarModel(std::int32_t index) const {
  return services_.Cars.at(static_cast<std::size_t>(index));
}

bool TRaceWorld::RaceScreenShown() const {
  // An empty function counts as the race screen always being shown.
  return !services_.RaceScreenShown || services_.RaceScreenShown();
}

void TRaceWorld::SetUpRace(const TRaceSetup& setup) {
  ForgetRace();
  // A setup asking for 12 opponents gets MostOpponents; a negative count gets none.
  const std::int32_t opponents = std::clamp(setup.Opponents, 0, MostOpponents);
  // A track the race cannot run on is refused before the first sprite or
  // random draw, so a refusal leaves nothing of the race behind.
  const std::vector<std::uint8_t> trackBytes = readTrackBytes(setup.TrackFile);
  const TRaceTables tables = raceableTrackOf(setup.TrackFile, trackBytes, opponents);
  // A replay winds the sequence on to where the race takes it up; past a
  // replay's reach the sequence starts again from a seed of its own.
  TRandomSource& random = services_.Random;
  // Past MostReplayRandomDraws the sequence is reseeded from its own next word; the seed and draw
  // count recorded below are read after this check.
  if (random.Draws() > MostReplayRandomDraws)
    random.SetSeed(random.NextWord());
  recording_ = {};
  recording_.TrackName = setup.TrackName;
  recording_.TrackHash = trackHash(trackBytes);
  // Each header byte is clamped into 0..255, so 300 laps would be stored as 255.
  recording_.Car = static_cast<std::uint8_t>(std::clamp(setup.Car, 0, 255));
  recording_.Laps = static_cast<std::uint8_t>(std::clamp(setup.Laps, 0, 255));
  recording_.UnlockedCars = static_cast<std::uint8_t>(std::clamp(setup.UnlockedCars, 0, 255));
  recording_.RandomSeed = random.Seed();
  recording_.RandomDraws = random.Draws();
  Results = {};
  NextPlace = 1;
  RaceFrame = 0;
  ClockTicks = 0;
  // recordInputs compares each frame with inputLeft_ and clockLead_, so these start empty and
  // zero: a first frame with no keys and an on-time clock records nothing.
  input_ = {};
  inputLeft_ = {};
  clockLead_ = 0;
  WorldOffsetX = 0.0;
  WorldOffsetY = 0.0;
  PlayerProgress = 0;
  OpponentProgress.fill(0);
  // The order of creation is also the engine's order among sprites of equal
  // Z, and the order of the random draws; both are part of the race.
  new TPanel(*this, 0, 466, 0);
  new TPanel(*this, 0, 472, 1);
  RaceOpponents = opponents;
  // Drawn before any car is made, so this value takes the race's first draw after the reseed.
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
    recording_.OpponentCars.push_back(static_cast<std::uint8_t>(model));
  }
  // A player slot at (100, 50) gives a shift of (296, 271), which brings it under the car's fixed
  // screen position.
  ShiftWorld(PlayerCarX - slot.X, PlayerCarY - slot.Y);
  // Runs after the shift, so the path is measured on the waypoints as they now lie.
  PrepareWaypoints();
  PlayerFinished = false;
}

void TRaceWorld::ShiftWorld(double DX, double DY) {
  // The waypoints and the offset move by the same amount as every sprite marked MovesWithWorld, so
  // the road and its path stay together.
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

void TRaceWorld::PrepareWaypoints() {
  ::PrepareWaypoints(Waypoints, WaypointCount, PathDistance);
}

void TRaceWorld::ForgetRace() {
  // Only drops the pointers; the sprites themselves belong to the sprite engine.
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
  // With a shift of 4 and a share of 0.5, the sprite moves 2.
  sprite.X = static_cast<float>(sprite.X + ShiftX() * share);
  sprite.Y = static_cast<float>(sprite.Y + ShiftY() * share);
}

void TRaceWorld::ShiftWaypointsWithWorld() {
  if (PlayerCar == nullptr)
    return;
  // ShiftX and ShiftY read the player's car, so they give the same values at all three uses in
  // this call.
  shiftWaypoints(Waypoints, WaypointCount, ShiftX(), ShiftY());
  WorldOffsetX += ShiftX();
  WorldOffsetY += ShiftY();
}

const TCarInput& TRaceWorld::TakePlayerInput() {
  // What the car leaves after driving becomes the baseline the next frame's input is compared
  // against.
  inputLeft_ = input_.AfterDriving();
  return input_;
}

void TRaceWorld::GiveInput(const TCarInput& input) {
  input_ = input;
  inputLeft_ = input;
}

void TRaceWorld::StepFrame(const TCarInput& input) {
  // Recording comes first: GiveInput overwrites inputLeft_, which recordInputs needs from the
  // previous frame.
  recordInputs(input);
  GiveInput(input);
  TOmegaSprite& sprites = Sprites();
  // Sprites marked dead last frame are freed before anything moves.
  sprites.Dead();
  sprites.Move();
  const auto frame = static_cast<std::int64_t>(RaceFrame);
  // Before the signal the opponents' speed is forced to 0 on every frame, whatever their Move set.
  if (frame < StartSignalFrame) {
    for (TEnemyCar* opponent : Opponents())
      opponent->Speed = 0;
  }
  if (frame == StartSignalFrame) {
    if (PlayerCar != nullptr)
      PlayerCar->ControlsEnabled = true;
    for (TEnemyCar* opponent : Opponents())
      opponent->Racing = true;
  }
  // Between signal and lights out the arrows lose 5 of alpha on each frame.
  if (frame >= StartSignalFrame && frame < LightsOutFrame && StartArrows != nullptr)
    StartArrows->Alpha -= 5;
  if (frame == LightsOutFrame) {
    if (StartArrows != nullptr)
      StartArrows->Dead();
    StartArrows = nullptr;
    // A second sweep frees the arrows marked dead just above within this same frame.
    sprites.Dead();
  }
  // Runs after every sprite has taken its own scroll in Move, so the waypoints match this frame's
  // positions.
  ShiftWaypointsWithWorld();
  ++RaceFrame;
}

void TRaceWorld::TickClock() {
  if (PlayerCar == nullptr)
    return;
  // Lap time grows only while the player's car is timing a lap; race times always grow.
  if (PlayerCar->LapTiming)
    AdvanceHundredth(PlayerCar->LapTime);
  AdvanceHundredth(PlayerCar->RaceTime);
  for (TEnemyCar* opponent : Opponents())
    AdvanceHundredth(opponent->RaceTime);
  ++ClockTicks;
}

void TRaceWorld::recordInputs(const TCarInput& input) {
  if (input != inputLeft_)
    recording_.Records.push_back({RaceFrame, TReplayRecordKind::Keys, input.Bits});
  // Nine frames past the start signal the nominal count is 10; with 11 ticks the lead becomes 1
  // and is recorded once, until it changes again.
  const std::int64_t lead = ClockTicks - NominalClockTicks(RaceFrame);
  if (lead != clockLead_) {
    clockLead_ = static_cast<std::int32_t>(lead);
    recording_.Records.push_back({RaceFrame, TReplayRecordKind::Clock, clockLead_});
  }
}

TReplay TRaceWorld::Recording() const {
  TReplay replay = recording_;
  replay.Frames = RaceFrame;
  if (PlayerCar == nullptr)
    return replay;
  const std::size_t place = static_cast<std::size_t>(PlayerCar->FinishPlace);
  // The place must index Results, so it runs from 1 up to one below its size.
  replay.Result.Finished = PlayerFinished && place >= 1 && place < Results.size();
  if (replay.Result.Finished)
    replay.Result.RaceTime = hundredthsOf(Results[place].Time);
  replay.Result.BestLap = hundredthsOf(PlayerCar->BestLap);
  return replay;
}

std::uint32_t hundredthsOf(const TRaceTime& time) {
  // Minutes of 1000 or more, or below zero, mean no time; 1:07:05 gives 6000 + 700 + 5 = 6705.
  if (time.Minutes >= NoTimeMinutes || time.Minutes < 0)
    return NoTimeHundredths;
  return static_cast<std::uint32_t>(time.Minutes) * 6000u +
         static_cast<std::uint32_t>(time.Seconds) * 100u +
         static_cast<std::uint32_t>(time.Hundredths);
}

TRaceTime raceTimeOf(std::uint32_t hundredths) {
  // 6705 gives hundredths 5, seconds 67 % 60 = 7 and minutes 1.
  if (hundredths >= static_cast<std::uint32_t>(NoTimeMinutes) * 6000u)
    return NoTime;
  return {static_cast<std::int32_t>(hundredths % 100),
          static_cast<std::int32_t>(hundredths / 100 % 60),
          static_cast<std::int32_t>(hundredths / 6000)};
}

std::span<TEnemyCar* const> TRaceWorld::Opponents() const {
  // The count is clamped to the table's size, so the span never reaches past the array.
  const auto count = static_cast<std::size_t>(
      std::clamp(OpponentCount, 0, static_cast<std::int32_t>(OpponentCars.size())));
  return {OpponentCars.data(), count};
}

void TRaceWorld::enterOpponent(TEnemyCar& opponent) {
  // A full table, or a negative count, takes the opponent silently without counting it.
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
  // Traits are set once here from the layer; Move and ShiftWorld both read this bit.
  Traits = traitsOf(layer);
}

void TRaceSprite::Move() {
  if ((Traits & MovesWithWorld) != 0)
    followWorld();
}

void TRaceSprite::followWorld(double share) {
  World.scrollWithWorld(*this, share);
}
