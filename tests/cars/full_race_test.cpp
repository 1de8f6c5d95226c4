// Whole races, headless, from the start lights to the finish: the opponents
// must get round every lap and the player's autopilot, driving with the
// keys, must finish. On the test loop they always run; on every track file
// the game ships they run as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "cars/headless_race.h"
#include "race/track_catalogue.h"

using car_testing::HeadlessRace;
using car_testing::LoopTrack;
using car_testing::RaceSetup;

namespace {

// No car covers more than 11 pixels a frame, so a race that ends sooner
// than that allows has counted laps that were not driven.
void expectLapsDriven(TForm1& form, int frames) {
  const double lap = form.PathDistance[static_cast<std::size_t>(form.WaypointCount)] * 10;
  EXPECT_GT(frames, form.RaceLaps * lap / 11) << "laps of " << lap << " pixels";
}

// The player stays on the grid; every opponent must complete the race.
void expectOpponentsFinish(const RaceSetup& setup) {
  HeadlessRace race(setup);
  TForm1& form = race.form();
  ASSERT_EQ(form.CurrentScreen, gsRace);
  ASSERT_GT(form.OpponentCount, 0);
  const int frames =
      race.run(false, [&] { return race.opponentsFinished() == form.OpponentCount; });
  EXPECT_EQ(race.opponentsFinished(), form.OpponentCount)
      << "after " << frames << " of " << race.frameLimit() << " frames";
  expectLapsDriven(form, frames);
  // Each finisher took the next place, in order of arrival.
  std::set<std::int32_t> ids;
  for (int place = 1; place <= form.OpponentCount; ++place) {
    ids.insert(form.Results[static_cast<std::size_t>(place)].CarId);
    EXPECT_GT(form.Results[static_cast<std::size_t>(place)].Time.Seconds +
                  form.Results[static_cast<std::size_t>(place)].Time.Minutes,
              0);
  }
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(form.OpponentCount));
  EXPECT_EQ(*ids.rbegin(), form.OpponentCount - 1);
  EXPECT_EQ(form.NextPlace, form.OpponentCount + 1);
  EXPECT_FALSE(form.PlayerFinished);
}

// The autopilot drives the player's car with the keys and must finish.
void expectPlayerFinishes(const RaceSetup& setup) {
  HeadlessRace race(setup);
  TForm1& form = race.form();
  ASSERT_EQ(form.CurrentScreen, gsRace);
  const int frames = race.run(true, [&] { return form.PlayerFinished; });
  ASSERT_TRUE(form.PlayerFinished)
      << "after " << frames << " of " << race.frameLimit() << " frames, laps done "
      << form.PlayerCar->LapsDone << ", next checkpoint " << form.PlayerCar->NextCheckpoint;
  expectLapsDriven(form, frames);
  const std::int32_t place = form.PlayerCar->FinishPlace;
  ASSERT_GE(place, 1);
  ASSERT_LE(place, form.OpponentCount + 1);
  EXPECT_EQ(form.Results[static_cast<std::size_t>(place)].CarId, 100);
  EXPECT_EQ(form.PlayerCar->LapsDone, form.RaceLaps);
  EXPECT_FALSE(form.PlayerCar->ControlsEnabled);
  EXPECT_FALSE(form.PlayerCar->PlaceTracking);
  // The last lap was timed against the best one.
  EXPECT_LT(form.PlayerCar->BestLap.Minutes, 1000);
  EXPECT_GT(form.PlayerCar->BestLap.Seconds + form.PlayerCar->BestLap.Minutes, 0);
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
  EXPECT_TRUE(form.PlayerFinished);
  EXPECT_EQ(form.Results[static_cast<std::size_t>(form.PlayerCar->FinishPlace)].CarId, 100);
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
    if (!std::filesystem::exists(testing_support::builtGameFile(name))) {
      GTEST_SKIP() << name << " is not among the built tracks";
    }
  }
};

TEST_P(FullRaceOnTrack, EveryOpponentFinishesAllLaps) {
  RaceSetup setup;
  setup.track = GetParam();
  expectOpponentsFinish(setup);
}

TEST_P(FullRaceOnTrack, TheAutopilotFinishes) {
  RaceSetup setup;
  setup.track = GetParam();
  setup.car = 4;
  expectPlayerFinishes(setup);
}

INSTANTIATE_TEST_SUITE_P(Tracks, FullRaceOnTrack, ::testing::Range(0, 12));
