// Whole races, headless, from the start lights to the finish: the opponents
// must get round every lap and the player's autopilot, driving with the
// keys, must finish. On the test loop they always run; on every track file
// the game ships they run as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "cars/autopilot.h"
#include "cars/enemy_car.h"
#include "cars/loop_track.h"
#include "cars/player.h"
#include "support/headless_game.h"

using testing_support::HeadlessGame;

namespace {

constexpr std::int32_t kLoopSlot = 0;
const char* const kLoopFile = "Data\\cars_loop.prd";

struct RaceSetup {
  int track = 0;
  int car = 0;
  // Negative: the track's own figures.
  int laps = -1;
  int opponents = -1;
  bool loop = false;
};

class Race {
 public:
  explicit Race(const RaceSetup& setup) {
    game_.start();
    TForm1& form = game_.form();
    form.LeaveScreen(form.CurrentScreen);
    form.GameImageList.LoadFromFile(form.GamePath("Data\\data2.oil"));
    form.GameImageList.CreateTextures(form.OmegaScreen1);
    form.RaceImagesPending = false;
    form.UnlockedCars = 5;
    form.CurrentTrack = setup.track;
    form.CurrentCar = setup.car;
    TTrackInfo& track = form.Tracks[static_cast<std::size_t>(setup.track)];
    if (setup.loop) {
      track.FileName = kLoopFile;
      car_testing::writeTrackFile(form.GamePath(kLoopFile),
                                  car_testing::loopTrackRecords({}, form.GameImageList));
    }
    if (setup.laps >= 0) track.Laps = setup.laps;
    if (setup.opponents >= 0) track.Opponents = setup.opponents;
    form.EnterScreen(gsRace);
    // Every car gets round at an average of at least one and a half pixels a
    // frame, with two laps to spare.
    const double lap = form.PathDistance[static_cast<std::size_t>(form.WaypointCount)] * 10;
    frameLimit_ = 300 + static_cast<int>((form.RaceLaps + 2) * (lap + 2000) / 1.5);
  }

  TForm1& form() { return game_.form(); }

  // Runs frames, the autopilot choosing the keys before each one, until
  // `done` answers true or the frame limit is reached. Answers the frames
  // run.
  template <class Done>
  int run(bool autopilot, Done done) {
    TAutopilot pilot(form());
    int frames = 0;
    while (!done() && frames < frameLimit_) {
      if (autopilot) pilot.Step();
      game_.frame();
      ++frames;
    }
    return frames;
  }

  int frameLimit() const { return frameLimit_; }

  int opponentsFinished() {
    int finished = 0;
    for (int i = 0; i < form().OpponentCount; ++i) {
      const TEnemyCar* car = form().OpponentCars[static_cast<std::size_t>(i)];
      if (car->LapsDone == form().RaceLaps + 1 && !car->Racing) ++finished;
    }
    return finished;
  }

 private:
  HeadlessGame game_;
  int frameLimit_ = 0;
};

// The player stays on the grid; every opponent must complete the race.
void expectOpponentsFinish(const RaceSetup& setup) {
  Race race(setup);
  TForm1& form = race.form();
  ASSERT_EQ(form.CurrentScreen, gsRace);
  ASSERT_GT(form.OpponentCount, 0);
  const int frames =
      race.run(false, [&] { return race.opponentsFinished() == form.OpponentCount; });
  EXPECT_EQ(race.opponentsFinished(), form.OpponentCount)
      << "after " << frames << " of " << race.frameLimit() << " frames";
  // Each finisher took the next place, in order of arrival.
  std::set<std::int32_t> ids;
  for (int place = 1; place <= form.OpponentCount; ++place) {
    ids.insert(form.Results[static_cast<std::size_t>(place)].CarId);
  }
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(form.OpponentCount));
  EXPECT_EQ(*ids.rbegin(), form.OpponentCount - 1);
  EXPECT_EQ(form.NextPlace, form.OpponentCount + 1);
  EXPECT_FALSE(form.PlayerFinished);
}

// The autopilot drives the player's car with the keys and must finish.
void expectPlayerFinishes(const RaceSetup& setup) {
  Race race(setup);
  TForm1& form = race.form();
  ASSERT_EQ(form.CurrentScreen, gsRace);
  const int frames = race.run(true, [&] { return form.CurrentScreen == gsRaceOver; });
  ASSERT_TRUE(form.PlayerFinished) << "after " << frames << " of " << race.frameLimit()
                                   << " frames, laps done " << form.PlayerCar->LapsDone
                                   << ", next checkpoint " << form.PlayerCar->NextCheckpoint;
  EXPECT_EQ(form.CurrentScreen, gsRaceOver);
  const std::int32_t place = form.PlayerCar->FinishPlace;
  ASSERT_GE(place, 1);
  ASSERT_LE(place, form.OpponentCount + 1);
  EXPECT_EQ(form.Results[static_cast<std::size_t>(place)].CarId, 100);
  EXPECT_EQ(form.PlayerCar->LapsDone, form.RaceLaps);
  EXPECT_FALSE(form.PlayerCar->ControlsEnabled);
  // The last lap was timed against the best one.
  EXPECT_LT(form.PlayerCar->BestLap.Minutes, 1000);
}

}  // namespace

TEST(FullRace, SevenOpponentsFinishThreeLapsOfTheLoop) {
  expectOpponentsFinish({kLoopSlot, 0, 3, 7, true});
}

TEST(FullRace, TheAutopilotFinishesTheLoopInEveryCar) {
  for (int car = 0; car < 5; ++car) {
    SCOPED_TRACE("car " + std::to_string(car));
    expectPlayerFinishes({kLoopSlot, car, 2, 3, true});
  }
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

TEST_P(FullRaceOnTrack, EveryOpponentFinishesAllLaps) { expectOpponentsFinish({GetParam(), 0}); }

TEST_P(FullRaceOnTrack, TheAutopilotFinishes) { expectPlayerFinishes({GetParam(), 4}); }

INSTANTIATE_TEST_SUITE_P(Tracks, FullRaceOnTrack, ::testing::Range(0, 12));
