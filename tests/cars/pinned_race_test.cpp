// A regression pin, deliberately: whole races on the test loop and on the
// hardest track, their results recorded from the game as it played before
// the race was made faster. The random sequence is fixed (the headless game
// seeds it with SetRandomSeed at start-up), the player's car is driven by the autopilot
// through the keys, and seven opponents start. The finishing order, every
// car's race time to the hundredth and the number of frames the race took
// are pinned: they come out of every rule of the race (physics, steering,
// contacts, obstacles, lines, laps, places, the clock) evaluated in its
// order, so an optimisation that changes any rule, or the order in which the
// rules run, changes them. A deliberate change to the rules re-records them
// under the new rules' version, and the old version's pins stay: a race of
// the old rules must still come out as it did (the replays stored under them
// depend on it). The second rules (finished opponents pull over) changed the
// loop's race by a hundredth for one car that finishes after them; the
// hardest track's race came out the same.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/screen_race.h"
#include "cars/headless_race.h"

using car_testing::HeadlessRace;
using car_testing::LoopTrack;
using car_testing::RaceSetup;

namespace {

constexpr int kPlayer = 100;

struct Arrival {
  std::int32_t carId;
  std::int32_t minutes;
  std::int32_t seconds;
  std::int32_t hundredths;
  bool operator==(const Arrival&) const = default;
};

void PrintTo(const Arrival& a, std::ostream* out) {
  *out << "{" << a.carId << ", " << a.minutes << ", " << a.seconds << ", " << a.hundredths << "}";
}

std::string describe(const std::vector<Arrival>& arrivals) {
  std::ostringstream text;
  for (const Arrival& a : arrivals) {
    text << "{" << a.carId << ", " << a.minutes << ", " << a.seconds << ", " << a.hundredths
         << "}, ";
  }
  return text.str();
}

// One pinned race: who arrived when, in order of arrival. Car ids: 0 to 6
// the opponents by grid slot, 100 the player; times in minutes, seconds and
// hundredths on the race clock. Frames run from the first frame of the start
// lights to the last car's finish.
struct PinnedCase {
  const char* name;
  TRaceRules rules;
  RaceSetup setup;
  std::vector<Arrival> arrivals;
  int frames;
};

std::vector<PinnedCase> pinnedCases() {
  // The test loop: no walls, no rocks, the cars and the lines alone.
  const RaceSetup loop{0, 0, 3, 7, LoopTrack{}};
  const std::vector<Arrival> loopArrivals = {{kPlayer, 0, 37, 56}, {3, 0, 37, 69}, {0, 0, 38, 67},
                                             {6, 0, 41, 53},       {1, 0, 41, 95}, {5, 0, 43, 62},
                                             {4, 0, 43, 95},       {2, 0, 44, 4}};
  // Under the second rules car 4 comes in a hundredth sooner: the cars that
  // finished before it pull over instead of coasting on along its line.
  std::vector<Arrival> loopSecondRules = loopArrivals;
  loopSecondRules[6] = {4, 0, 43, 94};
  // The hardest shipped track, its own laps and field: walls, rocks and
  // tight bends as well. The same race under both rules.
  const RaceSetup hardest{11, 0, 2, -1, std::nullopt};
  const std::vector<Arrival> hardestArrivals = {
      {5, 0, 41, 0},  {6, 0, 48, 66}, {kPlayer, 0, 49, 96}, {2, 0, 50, 15},
      {0, 0, 57, 25}, {4, 0, 58, 41}, {3, 1, 2, 11},        {1, 1, 2, 36}};
  return {
      {"Loop", TRaceRules::Race1, loop, loopArrivals, 4655},
      {"HardestTrack", TRaceRules::Race1, hardest, hardestArrivals, 6487},
      {"LoopSecondRules", TRaceRules::Race2, loop, loopSecondRules, 4655},
      {"HardestTrackSecondRules", TRaceRules::Race2, hardest, hardestArrivals, 6487},
  };
}

void PrintTo(const PinnedCase& pinned, std::ostream* out) {
  *out << pinned.name;
}

class PinnedRace : public ::testing::TestWithParam<PinnedCase> {};

}  // namespace

TEST_P(PinnedRace, TheFieldFinishesExactlyAsRecorded) {
  const PinnedCase& pinned = GetParam();
  RaceSetup setup = pinned.setup;
  setup.rules = pinned.rules;
  HeadlessRace race(setup);
  TForm1& form = race.form();
  ASSERT_EQ(form.CurrentScreen, gsRace);
  int frames = 0;
  while (form.Race.NextPlace < form.Race.OpponentCount + 2 && frames < race.frameLimit()) {
    // The results would open over the race 150 frames after the player's
    // finish and freeze the cars still out; held back, the field races on to
    // its last car.
    if (form.Race.PlayerFinished)
      form.RaceScreen().HoldResults();
    race.pilot();
    race.fastFrame();
    ++frames;
  }
  ASSERT_EQ(form.CurrentScreen, gsRace);
  std::vector<Arrival> arrivals;
  for (int place = 1; place < form.Race.NextPlace; ++place) {
    const TRaceResult& result = form.Race.Results[static_cast<std::size_t>(place)];
    arrivals.push_back(
        {result.CarId, result.Time.Minutes, result.Time.Seconds, result.Time.Hundredths});
  }
  EXPECT_EQ(arrivals.size(), static_cast<std::size_t>(form.Race.OpponentCount + 1));
  EXPECT_EQ(arrivals, pinned.arrivals) << describe(arrivals);
  EXPECT_EQ(frames, pinned.frames);
}

INSTANTIATE_TEST_SUITE_P(Races, PinnedRace, ::testing::ValuesIn(pinnedCases()),
                         [](const auto& info) { return std::string(info.param.name); });
