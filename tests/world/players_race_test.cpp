// Friends racing on one machine: several players' cars in one race world,
// each driven by its own input. The players take the back of the grid, the
// opponents fill the field up to the track's own, every car finishes under
// its own result row, and the race's replay holds every player's keys and
// runs again to the same race.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "cars/autopilot.h"
#include "cars/enemy_car.h"
#include "cars/player.h"
#include "cars/race_places.h"
#include "race/lap_rules.h"
#include "race/race_frame.h"
#include "race/replay_file.h"
#include "world/race_session.h"
#include "world/replay_run.h"

namespace {

const std::filesystem::path kPlayersGameFolder = VANTORIX_GAME_DIR;

// A start on `track` for `players` players, every one after the first in
// another car.
TRaceStart playersStart(int track, int players, int laps = 1) {
  TRaceStart start;
  start.Track = track;
  start.Car = 0;
  start.Laps = laps;
  for (int seat = 1; seat < players; ++seat)
    start.OtherPlayerCars.push_back(seat % CarModels);
  return start;
}

// Every player's car at the keys of its own autopilot, each through its own
// seat's input: what a race of several players at one machine hands the
// world.
class SeatAutopilots {
 public:
  TPlayersInput operator()(TRaceWorld& world) {
    if (pilots_.empty()) {
      for (std::size_t seat = 0; seat < world.Players().size(); ++seat)
        pilots_.push_back(std::make_unique<TAutopilot>(world, static_cast<std::int32_t>(seat)));
    }
    TPlayersInput inputs{};
    for (std::size_t seat = 0; seat < pilots_.size(); ++seat)
      inputs[seat] = pilots_[seat]->Step();
    return inputs;
  }

 private:
  std::vector<std::unique_ptr<TAutopilot>> pilots_;
};

class PlayersRace : public ::testing::Test {
 protected:
  TReplayRunner runner{kPlayersGameFolder};
  TPictureList pictures = loadRaceShapes(kPlayersGameFolder);
};

TEST_F(PlayersRace, EveryPlayerTakesASlotBehindTheFieldAndAnOpponentsPlace) {
  const TTrackTable tracks = gameTracks();
  for (const int players : {1, 2, 4}) {
    TRaceSession session(pictures);
    session.start(kPlayersGameFolder, playersStart(3, players), 5);
    const TRaceWorld& world = session.world();
    ASSERT_EQ(world.Players().size(), static_cast<std::size_t>(players));
    EXPECT_EQ(world.OpponentCount + players, tracks[3].Opponents + 1)
        << "the field stays the track's own with " << players << " players";
    EXPECT_EQ(world.PlayerCar, world.Players()[0]);
    // The first player's car is where the screen's middle is; the others
    // stand on slots of their own, apart from every other car.
    EXPECT_NEAR(world.PlayerCar->CentreX(), PlayerCarX, 1.0);
    EXPECT_NEAR(world.PlayerCar->CentreY(), PlayerCarY, 1.0);
    std::vector<const TCar*> cars(world.Players().begin(), world.Players().end());
    cars.insert(cars.end(), world.Opponents().begin(), world.Opponents().end());
    for (std::size_t a = 0; a < cars.size(); ++a) {
      for (std::size_t b = a + 1; b < cars.size(); ++b) {
        EXPECT_GT(std::hypot(cars[a]->CentreX() - cars[b]->CentreX(),
                             cars[a]->CentreY() - cars[b]->CentreY()),
                  20.0)
            << "cars " << a << " and " << b << " share a slot with " << players << " players";
      }
    }
    for (std::size_t seat = 1; seat < world.Players().size(); ++seat) {
      EXPECT_EQ(world.Players()[seat]->Seat, static_cast<std::int32_t>(seat));
      EXPECT_EQ(world.Players()[seat]->CarIndex, static_cast<std::int32_t>(seat) % CarModels);
    }
  }
}

TEST_F(PlayersRace, TwoAndFourPlayersRaceToTheResultsUnderTheirOwnRows) {
  for (const int players : {2, 4}) {
    SeatAutopilots drive;
    const TReplay replay = runner.record(playersStart(0, players), 11, std::ref(drive));
    ASSERT_EQ(replay.OtherPlayerCars.size(), static_cast<std::size_t>(players - 1));
    EXPECT_EQ(replayFormatVersionOf(replay), PlayersReplayFormatVersion);
    ASSERT_TRUE(replay.Result.Finished) << players << " players";
    for (const TReplayResult& other : replay.OtherPlayerResults) {
      EXPECT_TRUE(other.Finished) << players << " players";
      EXPECT_NE(other.BestLap, NoTimeHundredths);
    }

    // Run again, the finishing table as the race left it: each player's row
    // once, at the place its car holds, with the time its result gives.
    std::set<std::int32_t> rows;
    TReplayRunOptions options;
    TFinishOrder order;
    std::vector<std::int32_t> places;
    options.AfterFrame = [&](const TRaceWorld& world) {
      order = world;
      places.clear();
      for (const TPlayer* player : world.Players())
        places.push_back(player->FinishPlace);
    };
    const TReplayRun run = runner.run(writeReplay(replay), options);
    const auto* verified = std::get_if<TVerifiedRace>(&run);
    ASSERT_NE(verified, nullptr) << std::get<TReplayRefusal>(run).Reason;
    EXPECT_TRUE(verified->AgreesWithRecording);
    ASSERT_EQ(verified->OtherPlayers.size(), static_cast<std::size_t>(players - 1));
    ASSERT_EQ(places.size(), static_cast<std::size_t>(players));
    for (int seat = 0; seat < players; ++seat) {
      const auto place = static_cast<std::size_t>(places[static_cast<std::size_t>(seat)]);
      ASSERT_GE(place, 1u);
      ASSERT_LE(place, static_cast<std::size_t>(ResultPlaces));
      EXPECT_EQ(order.Results[place].CarId, playerCarIdOf(seat)) << "seat " << seat;
      const TReplayResult& claimed =
          seat == 0 ? replay.Result : replay.OtherPlayerResults[static_cast<std::size_t>(seat - 1)];
      EXPECT_EQ(hundredthsOf(order.Results[place].Time), claimed.RaceTime) << "seat " << seat;
      rows.insert(order.Results[place].CarId);
    }
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(players)) << "one row each";
    EXPECT_TRUE(order.PlayerFinished);
  }
}

TEST_F(PlayersRace, ThePlayersInputsAreTheirOwn) {
  // Only the second player presses the accelerator: its car leaves the grid
  // and the first player's stays.
  TRaceSession session(pictures);
  session.start(kPlayersGameFolder, playersStart(0, 2), 3);
  TRaceWorld& world = session.world();
  const TPlayer& first = *world.Players()[0];
  const TPlayer& second = *world.Players()[1];
  const double secondStartX = second.CentreX() - world.WorldOffsetX;
  const double secondStartY = second.CentreY() - world.WorldOffsetY;
  TPlayersInput inputs{};
  inputs[1].Press(TCarAction::Accelerate);
  for (int frame = 0; frame < StartSignalFrame + 120; ++frame) {
    while (world.ClockTicks < NominalClockTicks(world.RaceFrame))
      world.TickClock();
    world.StepFrame(inputs);
  }
  EXPECT_DOUBLE_EQ(first.Speed, 0.0);
  EXPECT_GT(second.Speed, 1.0);
  EXPECT_GT(std::hypot(second.CentreX() - world.WorldOffsetX - secondStartX,
                       second.CentreY() - world.WorldOffsetY - secondStartY),
            50.0)
      << "the second player's car moves over the ground";
  // The keys are recorded under the second player's seat.
  const TReplay recording = world.Recording();
  ASSERT_FALSE(recording.Records.empty());
  EXPECT_EQ(recording.Records.front().Seat, 1);
  EXPECT_EQ(recording.Records.front().Value, TCarInput::heldBit(TCarAction::Accelerate));
}

TEST_F(PlayersRace, PlayersCarsPushEachOtherApart) {
  // The second player's car is put just right of the first's, overlapping
  // it: the first is pushed left by the world moving under it, the second
  // right by moving itself, until they are apart.
  TRaceSession session(pictures);
  session.start(kPlayersGameFolder, playersStart(0, 2), 3);
  TRaceWorld& world = session.world();
  TPlayer& first = *world.Players()[0];
  TPlayer& second = *world.Players()[1];
  second.X = static_cast<float>(first.X + 6);
  second.Y = first.Y;
  first.UpdateCorners();
  second.UpdateCorners();
  // Where each car's centre is on the track itself.
  const auto groundX = [&](const TPlayer& car) { return car.CentreX() - world.WorldOffsetX; };
  const double firstX = groundX(first);
  const double secondX = groundX(second);
  world.StepFrame(TPlayersInput{});
  EXPECT_TRUE(second.InContact[static_cast<std::size_t>(MostOpponents)]);
  EXPECT_TRUE(first.InContact[static_cast<std::size_t>(MostOpponents + 1)]);
  for (int frame = 0; frame < 30; ++frame)
    world.StepFrame(TPlayersInput{});
  EXPECT_LT(groundX(first), firstX - 1.0);
  EXPECT_GT(groundX(second), secondX + 1.0);
  EXPECT_FALSE(QuadsOverlap(first.Corners, second.Corners));
}

TEST_F(PlayersRace, PlacesCountEveryCarAheadWhoeverDrivesIt) {
  TRaceSession session(pictures);
  session.start(kPlayersGameFolder, playersStart(0, 3), 3);
  TRaceWorld& world = session.world();
  ASSERT_GE(world.OpponentCount, 1);
  // Progress by hand: seat 2 leads, then an opponent, then seat 0, seat 1.
  world.PlayerProgress = {300.0, 100.0, 900.0, 0.0};
  world.OpponentProgress.fill(-1.0);
  world.OpponentProgress[0] = 500.0;
  const auto placeOf = [&](std::size_t seat) {
    TPlayer& car = *world.Players()[seat];
    const double kept = world.PlayerProgress[seat];
    // placePlayer reads the table; measuring would overwrite it.
    car.PlaceTracking = true;
    placePlayer(world, car);
    world.PlayerProgress[seat] = kept;
    return car.RacePlace;
  };
  EXPECT_EQ(placeOf(2), 1);
  EXPECT_EQ(placeOf(0), 3);
  EXPECT_EQ(placeOf(1), 4);
  TEnemyCar& opponent = *world.Opponents()[0];
  placeOpponent(world, opponent);
  EXPECT_EQ(opponent.RacePlace, 2);
}

}  // namespace
