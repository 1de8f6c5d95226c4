// Whole races, headless, from the start lights to the finish: the opponents
// must get round every lap and the player's autopilot, driving with the
// keys, must finish. On the test loop they always run; on every track file
// the game ships they run as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "cars/headless_race.h"
#include "race/track_catalogue.h"

using car_testing::HeadlessRace;
using car_testing::LoopTrack;
using car_testing::RaceSetup;

namespace {

// No car covers more than 11 pixels a frame, so a race that ends sooner
// than that allows has counted laps that were not driven.
void expectLapsDriven(TForm1& form, int frames) {
  const double lap = form.Race.PathDistance[static_cast<std::size_t>(form.Race.WaypointCount)] * 10;
  EXPECT_GT(frames, form.Race.RaceLaps * lap / 11) << "laps of " << lap << " pixels";
}

// The player stays on the grid; every opponent must complete the race.
// Answers the fewest frames any opponent took for a whole lap.
int expectOpponentsFinish(const RaceSetup& setup) {
  HeadlessRace race(setup);
  TForm1& form = race.form();
  EXPECT_EQ(form.CurrentScreen, gsRace);
  EXPECT_GT(form.Race.OpponentCount, 0);
  // The frame of each opponent's last counted crossing, to time its laps.
  std::vector<int> lastCrossing(static_cast<std::size_t>(form.Race.OpponentCount), -1);
  std::vector<std::int32_t> lapsSeen(static_cast<std::size_t>(form.Race.OpponentCount), 0);
  int fastestLap = std::numeric_limits<int>::max();
  int frame = 0;
  const int frames = race.run(false, [&] {
    for (int i = 0; i < form.Race.OpponentCount; ++i) {
      const auto slot = static_cast<std::size_t>(i);
      // A finished car still on the line goes on counting crossings, which
      // are no laps.
      const std::int32_t laps = race.opponent(i).LapsDone;
      if (laps == lapsSeen[slot] || laps > form.Race.RaceLaps + 1)
        continue;
      lapsSeen[slot] = laps;
      if (lastCrossing[slot] >= 0)
        fastestLap = std::min(fastestLap, frame - lastCrossing[slot]);
      lastCrossing[slot] = frame;
    }
    ++frame;
    return race.opponentsFinished() == form.Race.OpponentCount;
  });
  EXPECT_EQ(race.opponentsFinished(), form.Race.OpponentCount)
      << "after " << frames << " of " << race.frameLimit() << " frames";
  expectLapsDriven(form, frames);
  // No car covers more than 11 pixels a frame: a shorter lap was not driven.
  const double lap = form.Race.PathDistance[static_cast<std::size_t>(form.Race.WaypointCount)] * 10;
  EXPECT_GT(fastestLap, lap / 11);
  // Each finisher took the next place, in order of arrival.
  std::set<std::int32_t> ids;
  for (int place = 1; place <= form.Race.OpponentCount; ++place) {
    ids.insert(form.Race.Results[static_cast<std::size_t>(place)].CarId);
    EXPECT_GT(form.Race.Results[static_cast<std::size_t>(place)].Time.Seconds +
                  form.Race.Results[static_cast<std::size_t>(place)].Time.Minutes,
              0);
  }
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(form.Race.OpponentCount));
  EXPECT_EQ(*ids.rbegin(), form.Race.OpponentCount - 1);
  EXPECT_EQ(form.Race.NextPlace, form.Race.OpponentCount + 1);
  EXPECT_FALSE(form.Race.PlayerFinished);
  return fastestLap;
}

// The autopilot drives the player's car with the keys and must finish.
void expectPlayerFinishes(const RaceSetup& setup) {
  HeadlessRace race(setup);
  TForm1& form = race.form();
  ASSERT_EQ(form.CurrentScreen, gsRace);
  const int frames = race.run(true, [&] { return form.Race.PlayerFinished; });
  ASSERT_TRUE(form.Race.PlayerFinished)
      << "after " << frames << " of " << race.frameLimit() << " frames, laps done "
      << form.Race.PlayerCar->LapsDone << ", next checkpoint "
      << form.Race.PlayerCar->NextCheckpoint;
  expectLapsDriven(form, frames);
  const std::int32_t place = form.Race.PlayerCar->FinishPlace;
  ASSERT_GE(place, 1);
  ASSERT_LE(place, form.Race.OpponentCount + 1);
  EXPECT_EQ(form.Race.Results[static_cast<std::size_t>(place)].CarId, 100);
  EXPECT_EQ(form.Race.PlayerCar->LapsDone, form.Race.RaceLaps);
  EXPECT_FALSE(form.Race.PlayerCar->ControlsEnabled);
  EXPECT_FALSE(form.Race.PlayerCar->PlaceTracking);
  // The last lap was timed against the best one.
  EXPECT_LT(form.Race.PlayerCar->BestLap.Minutes, 1000);
  EXPECT_GT(form.Race.PlayerCar->BestLap.Seconds + form.Race.PlayerCar->BestLap.Minutes, 0);
}

}  // namespace

TEST(FullRace, SevenOpponentsFinishThreeLapsOfTheLoop) {
  expectOpponentsFinish({0, 0, 3, 7, LoopTrack{}});
}

TEST(FullRace, TheAutopilotFinishesTheLoopInEveryCar) {
  for (int car = 0; car < 5; ++car) {
    SCOPED_TRACE("car " + std::to_string(car));
    expectPlayerFinishes({0, car, 2, 3, LoopTrack{}});
  }
}

TEST(FullRace, TheRaceScreenRunsARaceToTheResults) {
  // A short loop: every frame is drawn here.
  HeadlessRace race({0, 4, 1, 1, LoopTrack{1200, 700, 240, 500}});
  TForm1& form = race.form();
  const int frames = race.run(
      true, [&] { return form.CurrentScreen == gsRaceOver; }, true);
  ASSERT_EQ(form.CurrentScreen, gsRaceOver) << "after " << frames << " frames";
  EXPECT_TRUE(form.Race.PlayerFinished);
  EXPECT_EQ(form.Race.Results[static_cast<std::size_t>(form.Race.PlayerCar->FinishPlace)].CarId,
            100);
}

class FullRaceOnTrack : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    TTrackTable tracks;
    std::int32_t current = 0;
    std::int32_t last = 0;
    BuildTrackCatalogue(tracks, current, last);
    std::string name = tracks[static_cast<std::size_t>(GetParam())].FileName;
    std::replace(name.begin(), name.end(), '\\', '/');
    // The build compiles every track; a missing one is a broken build.
    ASSERT_TRUE(std::filesystem::exists(testing_support::builtGameFile(name)))
        << name << " was not built";
  }
};

TEST_P(FullRaceOnTrack, EveryOpponentFinishesAllLaps) {
  RaceSetup setup;
  setup.track = GetParam();
  // Each track draws a different set of opponents' cars.
  setup.seed = 1000 + static_cast<std::uint32_t>(GetParam());
  const int fastestLap = expectOpponentsFinish(setup);
  // For the track designer: the game runs 90 frames a second.
  RecordProperty("FastestOpponentLapFrames", fastestLap);
  std::cout << "track " << GetParam() + 1 << ": fastest opponent lap " << fastestLap << " frames ("
            << fastestLap / 90.0 << " s)\n";
}

TEST_P(FullRaceOnTrack, TheGameLoadsItWithoutMovingTheWorld) {
  RaceSetup setup;
  setup.track = GetParam();
  HeadlessRace race(setup);
  TForm1& form = race.form();
  ASSERT_EQ(form.CurrentScreen, gsRace);
  EXPECT_EQ(form.Race.OpponentCount, form.Tracks[static_cast<std::size_t>(GetParam())].Opponents);
  EXPECT_GE(form.Race.CheckLineCount, 3);
  EXPECT_GE(form.Race.MarkedWaypointCount, 3);
  EXPECT_GT(form.Race.WaypointCount, form.Race.MarkedWaypointCount);
  // The player's slot is laid out under the player's car, so the ground is
  // drawn from the first frame instead of catching up a tile a frame.
  const TGridSlot& slot =
      form.Race.GridSlots[static_cast<std::size_t>(form.Race.RaceOpponents + 1)];
  EXPECT_EQ(slot.X, 396);
  EXPECT_EQ(slot.Y, 321);
}

TEST(FullRaceOnTheHardestTrack, TheAutopilotFinishesInEveryCar) {
  for (int car = 0; car < 5; ++car) {
    SCOPED_TRACE("car " + std::to_string(car));
    RaceSetup setup;
    setup.track = 11;
    setup.car = car;
    setup.laps = 2;
    expectPlayerFinishes(setup);
  }
}

TEST_P(FullRaceOnTrack, TheAutopilotFinishes) {
  RaceSetup setup;
  setup.track = GetParam();
  setup.car = 4;
  expectPlayerFinishes(setup);
}

INSTANTIATE_TEST_SUITE_P(Tracks, FullRaceOnTrack, ::testing::Range(0, 12));
