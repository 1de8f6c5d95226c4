#include "world/race_world.h"

#include <algorithm>
#include <vector>

#include "cars/dashboard.h"
#include "cars/enemy_car.h"
#include "cars/player.h"
#include "race/race_frame.h"
#include "race/raceability.h"
#include "race/start_arrows.h"

TRaceWorld::TRaceWorld(TRaceServices services) : TRaceState(std::move(services)) {}

void TRaceWorld::SetUpRace(const TRaceSetup& setup, std::uint32_t randomSeed,
                           std::uint64_t randomDraws) {
  randomSequence().SetPosition(randomSeed, randomDraws);
  SetUpRace(setup);
}

void TRaceWorld::SetUpRace(const TRaceSetup& setup) {
  ForgetRace();
  const auto otherPlayers = static_cast<std::int32_t>(
      std::min<std::size_t>(setup.OtherPlayerCars.size(), MostPlayers - 1));
  const std::int32_t opponents = std::clamp(setup.Opponents, 0, MostOpponents - otherPlayers);
  // A track the race cannot run on is refused before the first sprite or
  // random draw, so a refusal leaves nothing of the race behind. The other
  // players need grid slots as opponents do.
  const std::vector<std::uint8_t> trackBytes = readTrackBytes(setup.TrackFile);
  const TRaceTables tables = raceableTrackOf(setup.TrackFile, trackBytes, opponents + otherPlayers);
  // A replay winds the sequence on to where the race takes it up; past a
  // replay's reach the sequence starts again from a seed of its own.
  TRandomSource& random = randomSequence();
  if (random.Draws() > MostReplayRandomDraws)
    random.SetSeed(random.NextWord());
  recording_ = {};
  recording_.RulesVersion = raceRulesVersion(setup.Rules);
  recording_.TrackName = setup.TrackName;
  recording_.TrackHash = trackHash(trackBytes);
  recording_.Car = static_cast<std::uint8_t>(std::clamp(setup.Car, 0, 255));
  recording_.Laps = static_cast<std::uint8_t>(std::clamp(setup.Laps, 0, 255));
  recording_.UnlockedCars = static_cast<std::uint8_t>(std::clamp(setup.UnlockedCars, 0, 255));
  recording_.Difficulty = setup.Difficulty;
  recording_.RandomSeed = random.Seed();
  recording_.RandomDraws = random.Draws();
  Results = {};
  NextPlace = 1;
  RaceFrame = 0;
  ClockTicks = 0;
  GiveInput({});
  clockLead_ = 0;
  WorldOffsetX = 0.0;
  WorldOffsetY = 0.0;
  PlayerProgress.fill(0);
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
  const TOpponentStyle style = opponentStyleOf(setup.Difficulty, setup.Rules);
  for (int i = 0; i < RaceOpponents; ++i) {
    const TGridSlot& grid = GridSlots[static_cast<std::size_t>(i + 1)];
    // Opponents only ever drive cars the player has unlocked.
    const int model = Random(std::max(1, setup.UnlockedCars));
    new TEnemyCar(*this, grid.X, grid.Y, model, "enemy", grid.Heading, i, style);
    recording_.OpponentCars.push_back(static_cast<std::uint8_t>(model));
  }
  // The other players line up behind the first, each driving over the ground
  // from its own slot; they draw nothing from the random sequence, so the
  // opponents' cars are what a race of one player would draw.
  for (std::int32_t seat = 1; seat <= otherPlayers; ++seat) {
    const std::int32_t car = setup.OtherPlayerCars[static_cast<std::size_t>(seat - 1)];
    const TGridSlot& grid = GridSlots[static_cast<std::size_t>(RaceOpponents + 1 + seat)];
    new TPlayer(*this, grid.X, grid.Y, car, "player" + std::to_string(seat + 1), grid.Heading,
                seat);
    recording_.OtherPlayerCars.push_back(static_cast<std::uint8_t>(std::clamp(car, 0, 255)));
  }
  ShiftWorld(PlayerCarX - slot.X, PlayerCarY - slot.Y);
  PrepareWaypoints();
  PlayerFinished = false;
  SeatFinished.fill(false);
}

void TRaceWorld::StepFrame(const TCarInput& input) {
  TPlayersInput inputs{};
  inputs[0] = input;
  StepFrame(inputs);
}

void TRaceWorld::StepFrame(const TPlayersInput& inputs) {
  recordInputs(inputs);
  GiveInputs(inputs);
  TOmegaSprite& sprites = Sprites();
  sprites.Dead();
  sprites.Move();
  const auto frame = static_cast<std::int64_t>(RaceFrame);
  if (frame < StartSignalFrame) {
    for (TEnemyCar* opponent : Opponents())
      opponent->Speed = 0;
  }
  if (frame == StartSignalFrame) {
    for (TPlayer* player : Players())
      player->ControlsEnabled = true;
    for (TEnemyCar* opponent : Opponents())
      opponent->Racing = true;
  }
  if (frame >= StartSignalFrame && frame < LightsOutFrame && StartArrows != nullptr)
    StartArrows->Alpha -= 5;
  if (frame == LightsOutFrame) {
    if (StartArrows != nullptr)
      StartArrows->Dead();
    StartArrows = nullptr;
    sprites.Dead();
  }
  ShiftWaypointsWithWorld();
  ++RaceFrame;
}

void TRaceWorld::TickClock() {
  if (PlayerCar == nullptr)
    return;
  for (TPlayer* player : Players()) {
    if (player->LapTiming)
      AdvanceHundredth(player->LapTime);
    AdvanceHundredth(player->RaceTime);
  }
  for (TEnemyCar* opponent : Opponents())
    AdvanceHundredth(opponent->RaceTime);
  ++ClockTicks;
}

void TRaceWorld::recordInputs(const TPlayersInput& inputs) {
  const std::size_t players = std::max<std::size_t>(1, Players().size());
  for (std::size_t seat = 0; seat < players; ++seat) {
    const auto s = static_cast<std::int32_t>(seat);
    if (inputs[seat] != InputLeft(s)) {
      recording_.Records.push_back(
          {RaceFrame, TReplayRecordKind::Keys, inputs[seat].Bits, static_cast<std::uint8_t>(seat)});
    }
  }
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
  const auto resultOf = [this](const TPlayer& player, bool finished) {
    TReplayResult result;
    const auto place = static_cast<std::size_t>(player.FinishPlace);
    result.Finished = finished && place >= 1 && place < Results.size();
    if (result.Finished)
      result.RaceTime = hundredthsOf(Results[place].Time);
    result.BestLap = hundredthsOf(player.BestLap);
    return result;
  };
  replay.Result = resultOf(*PlayerCar, PlayerFinished);
  for (const TPlayer* other : Players().subspan(1))
    replay.OtherPlayerResults.push_back(
        resultOf(*other, SeatFinished[static_cast<std::size_t>(other->Seat)]));
  return replay;
}
