// What a finished opponent does, by the rules a race is run under: under the
// first rules it coasts to a stop where it finished, on the racing line,
// where the cars still racing drive into it; under the second it rolls on and
// parks at the side of the road, clear of the path. A replay re-runs under
// the rules it names, so a race of the first rules still re-runs to its
// recorded result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cars/autopilot.h"
#include "cars/enemy_car.h"
#include "cars/ground_point.h"
#include "cars/player.h"
#include "cars/pull_over.h"
#include "race/race_frame.h"
#include "world/race_session.h"
#include "world/replay_run.h"

namespace {

const std::filesystem::path kFinishedGameFolder = VANTORIX_GAME_DIR;

// The distance of a car's centre from the nearest leg of the path.
double distanceFromPath(const TRaceWorld& world, const TCar& car) {
  const std::int32_t count = boundedWaypointCount(world.WaypointCount);
  double nearest = std::numeric_limits<double>::max();
  for (std::int32_t i = 1; i <= count; ++i) {
    const TWaypoint& a = world.Waypoints[static_cast<std::size_t>(i > 1 ? i - 1 : count)];
    const TWaypoint& b = world.Waypoints[static_cast<std::size_t>(i)];
    const double lx = b.X - a.X;
    const double ly = b.Y - a.Y;
    const double length2 = lx * lx + ly * ly;
    const double t =
        length2 > 0
            ? std::clamp(((car.CentreX() - a.X) * lx + (car.CentreY() - a.Y) * ly) / length2, 0.0,
                         1.0)
            : 0.0;
    nearest =
        std::min(nearest, std::hypot(car.CentreX() - a.X - t * lx, car.CentreY() - a.Y - t * ly));
  }
  return nearest;
}

bool everyOpponentIn(const TRaceWorld& world) {
  return std::all_of(world.Opponents().begin(), world.Opponents().end(),
                     [&](const TEnemyCar* car) { return car->LapsDone > world.RaceLaps; });
}

// Races a lap of catalogue track `track` with the autopilot at the keys and
// the nominal clock, until every opponent is in and then `after` frames more.
void raceUntilAllIn(TRaceSession& session, int track, TRaceRules rules, std::uint32_t seed,
                    int after) {
  TRaceStart start;
  start.Track = track;
  start.Laps = 1;
  start.Rules = rules;
  session.start(kFinishedGameFolder, start, seed);
  TRaceWorld& world = session.world();
  TAutopilot pilot(world);
  int left = after;
  for (int frame = 0; frame < 40000 && left > 0; ++frame) {
    const TCarInput input = pilot.Step();
    while (world.ClockTicks < NominalClockTicks(world.RaceFrame))
      world.TickClock();
    world.StepFrame(input);
    if (everyOpponentIn(world))
      --left;
  }
  ASSERT_TRUE(everyOpponentIn(world)) << "track " << track + 1;
}

class FinishedOpponents : public ::testing::Test {
 protected:
  TPictureList pictures = loadRaceShapes(kFinishedGameFolder);
};

// Every shipped track: each finished opponent stands still on the road,
// clear of the path and of the other parked cars.
TEST_F(FinishedOpponents, ParkAtTheSideOfTheRoadClearOfThePath) {
  for (int track = 0; track < 12; ++track) {
    SCOPED_TRACE("track " + std::to_string(track + 1));
    TRaceSession session(pictures);
    raceUntilAllIn(session, track, TRaceRules::Race2, 5, 15 * 90);
    const TRaceWorld& world = session.world();
    ASSERT_GT(world.OpponentCount, 0);
    for (const TEnemyCar* car : world.Opponents()) {
      SCOPED_TRACE("opponent " + std::to_string(car->OpponentNumber));
      EXPECT_EQ(car->Speed, 0.0);
      // Parked within reach of its spot, which lies PullOverClearance off.
      EXPECT_GT(distanceFromPath(world, *car), PullOverClearance - 30.0);
      EXPECT_TRUE(car->GroundProbes[0]->OnRoad || car->GroundProbes[1]->OnRoad);
      for (const TEnemyCar* other : world.Opponents()) {
        if (other != car) {
          EXPECT_FALSE(QuadsOverlap(car->Corners, other->Corners)) << other->OpponentNumber;
        }
      }
    }
  }
}

// The fault the second rules mend: on the last track the first finishers
// stop on the racing line before the first bend.
TEST_F(FinishedOpponents, UnderTheFirstRulesStopOnTheRacingLine) {
  TRaceSession session(pictures);
  raceUntilAllIn(session, 11, TRaceRules::Race1, 5, 15 * 90);
  const TRaceWorld& world = session.world();
  int onTheLine = 0;
  for (const TEnemyCar* car : world.Opponents()) {
    if (distanceFromPath(world, *car) < 30.0)
      ++onTheLine;
  }
  EXPECT_GE(onTheLine, 2);
}

const TReplayRunner& finishedRunner() {
  static const TReplayRunner runner(kFinishedGameFolder);
  return runner;
}

// A race of one lap on the last track under `rules`, the autopilot at the
// keys, as the replay tool records it: the opponents are all in before the
// player.
TReplay recordUnder(TRaceRules rules) {
  std::optional<TAutopilot> pilot;
  return finishedRunner().record(
      11, 0, 7,
      [&pilot](TRaceWorld& world) {
        if (!pilot)
          pilot.emplace(world);
        return pilot->Step();
      },
      MostReplayFrames, 1, TDifficulty::Normal, rules);
}

struct TracedRun {
  TReplayRun run;
  std::vector<std::vector<TCarTrace>> trace;
};

TracedRun rerunTraced(const TReplay& replay) {
  TracedRun traced;
  TReplayRunOptions options;
  options.AfterFrame = [&](const TRaceWorld& world) { traced.trace.push_back(traceOf(world)); };
  traced.run = finishedRunner().run(replay, options);
  return traced;
}

TEST_F(FinishedOpponents, AReplayReRunsUnderTheRulesItNames) {
  for (const TRaceRules rules : {TRaceRules::Race1, TRaceRules::Race2}) {
    const std::string name(raceRulesVersion(rules));
    SCOPED_TRACE(name);
    const TReplay replay = recordUnder(rules);
    EXPECT_EQ(replay.RulesVersion, name);
    ASSERT_TRUE(replay.Result.Finished);
    // Through the file and back, as a stored replay comes.
    const TReplayRead read = readReplay(writeReplay(replay));
    ASSERT_TRUE(std::holds_alternative<TReplay>(read));
    const TracedRun own = rerunTraced(std::get<TReplay>(read));
    const auto* verified = std::get_if<TVerifiedRace>(&own.run);
    ASSERT_NE(verified, nullptr);
    EXPECT_TRUE(verified->AgreesWithRecording);

    // The same inputs under the other rules are another race: the finished
    // opponents go elsewhere.
    TReplay other = replay;
    other.RulesVersion =
        raceRulesVersion(rules == TRaceRules::Race1 ? TRaceRules::Race2 : TRaceRules::Race1);
    const TracedRun elsewhere = rerunTraced(other);
    ASSERT_TRUE(std::holds_alternative<TVerifiedRace>(elsewhere.run));
    ASSERT_EQ(elsewhere.trace.size(), own.trace.size());
    EXPECT_NE(elsewhere.trace.back(), own.trace.back());
  }
}

TEST(RaceRules, NewRacesTakeTheNewestAndOnlyKnownVersionsAreNamed) {
  EXPECT_EQ(RaceRulesVersion, "vantorix-race-2");
  EXPECT_EQ(TReplay{}.RulesVersion, RaceRulesVersion);
  EXPECT_EQ(TRaceSetup{}.Rules, NewestRaceRules);
  EXPECT_EQ(raceRulesNamed("vantorix-race-1"), TRaceRules::Race1);
  EXPECT_EQ(raceRulesNamed("vantorix-race-2"), TRaceRules::Race2);
  for (const char* unknown : {"", "vantorix-race-0", "vantorix-race-3", "VANTORIX-RACE-1"})
    EXPECT_FALSE(raceRulesNamed(unknown)) << unknown;
  TReplay old;
  old.RulesVersion = "vantorix-race-1";
  EXPECT_EQ(raceSetupOf("folder", old).Rules, TRaceRules::Race1);
  EXPECT_EQ(raceSetupOf("folder", TReplay{}).Rules, TRaceRules::Race2);
}

}  // namespace
