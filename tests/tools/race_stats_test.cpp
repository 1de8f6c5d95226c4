// The counting rules of the race statistics tool: what is a stuck car, what
// is a contact, which cars the opponents drive on each track, and how races
// add up; and a few of its races at each difficulty.
#include "race_stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "stats_race.h"

using racestats::kStuckDistance;
using racestats::kStuckWindow;
using racestats::TContactCount;
using racestats::TStuckWatch;

namespace {

struct StuckCase {
  const char* name;
  int frames;
  // The car's place and whether it races, frame by frame.
  std::function<double(int)> x;
  std::function<bool(int)> racing;
  int episodes;
};

TEST(StuckWatch, CountsCarsThatGetNowhereForThreeSeconds) {
  const auto always = [](int) { return true; };
  const std::vector<StuckCase> cases = {
      {"standing", kStuckWindow * 2, [](int) { return 500.0; }, always, 1},
      {"driving", kStuckWindow * 4, [](int f) { return f * 5.0; }, always, 0},
      // Just under and just over the distance in the window.
      {"creeping", kStuckWindow * 2, [](int f) { return f * (kStuckDistance - 1) / kStuckWindow; },
       always, 1},
      {"crawling", kStuckWindow * 2, [](int f) { return f * (kStuckDistance + 1) / kStuckWindow; },
       always, 0},
      // To and fro in a pocket, back where it was every 30 frames: plenty of
      // road driven, none gained.
      {"shaking", kStuckWindow * 2, [](int f) { return (f / 15) % 2 == 0 ? 0.0 : 100.0; }, always,
       1},
      // Stuck, free for a lap, stuck again: two episodes.
      {"twice", kStuckWindow * 6,
       [](int f) {
         if (f < kStuckWindow * 2)
           return 0.0;
         if (f < kStuckWindow * 4)
           return (f - kStuckWindow * 2) * 5.0;
         return kStuckWindow * 10.0;
       },
       always, 2},
      // On the grid before the start and parked after the finish.
      {"not racing", kStuckWindow * 3, [](int) { return 0.0; }, [](int) { return false; }, 0},
      // Racing in spells shorter than the window never fills it.
      {"short spells", kStuckWindow * 6, [](int) { return 0.0; },
       [](int f) { return f % kStuckWindow != 0; }, 0},
  };
  for (const StuckCase& c : cases) {
    SCOPED_TRACE(c.name);
    TStuckWatch watch;
    for (int f = 0; f < c.frames; ++f)
      watch.observe(c.x(f), 7.0, c.racing(f));
    EXPECT_EQ(watch.episodes(), c.episodes);
  }
}

TEST(StuckWatch, AnEpisodeBeginsOnceTheWholeWindowIsStill) {
  TStuckWatch watch;
  for (int f = 0; f < kStuckWindow; ++f)
    EXPECT_FALSE(watch.observe(10.0, 10.0, true)) << "frame " << f;
  EXPECT_TRUE(watch.observe(10.0, 10.0, true));
  // It goes on, but it is the same episode.
  EXPECT_FALSE(watch.observe(10.0, 10.0, true));
  // The distance is measured in both directions on the ground.
  TStuckWatch diagonal;
  for (int f = 0; f <= kStuckWindow; ++f)
    diagonal.observe(f * 0.15, f * 0.15, true);
  EXPECT_EQ(diagonal.episodes(), 1) << std::hypot(40.5, 40.5) << " px is under the distance";
  TStuckWatch further;
  for (int f = 0; f <= kStuckWindow; ++f)
    further.observe(f * 0.16, f * 0.16, true);
  EXPECT_EQ(further.episodes(), 0);
}

TQuad box(double x, double y, double size = 40.0) {
  return {{{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}};
}

TEST(ContactCount, CountsTheStartOfEachTouch) {
  TContactCount count;
  const std::vector<TQuad> apart = {box(0, 0), box(100, 0), box(200, 0)};
  const std::vector<TQuad> firstTwo = {box(0, 0), box(30, 0), box(200, 0)};
  const std::vector<TQuad> allThree = {box(0, 0), box(20, 0), box(30, 10)};
  const bool racing[] = {true, true, true};
  const auto frames = [&](const std::vector<TQuad>& cars, int n) {
    for (int i = 0; i < n; ++i)
      count.observe(cars, racing);
  };
  frames(apart, 1);
  EXPECT_EQ(count.contacts(), 0);
  // Pressed together for many frames: one contact.
  frames(firstTwo, 20);
  EXPECT_EQ(count.contacts(), 1);
  // Pushed apart and back again at once, over and over: the same contact.
  for (int i = 0; i < 10; ++i) {
    frames(apart, 2);
    frames(firstTwo, 1);
  }
  EXPECT_EQ(count.contacts(), 1);
  // Apart for long enough, and together again: another.
  frames(apart, racestats::kContactGap);
  frames(firstTwo, 1);
  EXPECT_EQ(count.contacts(), 2);
  // The third car touches both, and the first pair stays touching.
  frames(allThree, 1);
  EXPECT_EQ(count.contacts(), 4);
}

TEST(ContactCount, TouchesBetweenCarsThatNoLongerRaceDoNotCount) {
  TContactCount count;
  const std::vector<TQuad> together = {box(0, 0), box(10, 10), box(300, 0), box(310, 10)};
  // The first pair are both in; of the second only one is.
  const bool racing[] = {false, false, true, false};
  count.observe(together, racing);
  count.observe(together, racing);
  EXPECT_EQ(count.contacts(), 1);
}

TEST(CarsWhenTrackOpens, FollowsTheUnlockSteps) {
  // Tracks 1 to 3 with the two first cars; 4 and 5 open before car 3 does.
  const std::vector<int> expected = {2, 2, 2, 2, 2, 3, 3, 4, 4, 5, 5, 5};
  for (int track = 0; track < 12; ++track)
    EXPECT_EQ(racestats::carsWhenTrackOpens(track), expected[static_cast<std::size_t>(track)])
        << "track " << track + 1;
}

TEST(TrackSummary, AddsRacesUpIntoRatesAndTotals) {
  racestats::TTrackSummary summary;
  racestats::TRaceOutcome win;
  win.Place = 1;
  win.Cars = 5;
  win.PlayerBestLap = 3105;
  win.FastestOpponentLap = 2990;
  win.Contacts = 7;
  win.StartContacts = 2;
  win.PlayerRacingFrames = 1000;
  win.PlayerOffRoadFrames = 30;
  racestats::TRaceOutcome third = win;
  third.Place = 3;
  third.PlayerBestLap = 3050;
  third.FastestOpponentLap = -1;
  third.StuckEpisodes = 2;
  third.StuckWaypoints = {14, 14};
  racestats::TRaceOutcome stuck = win;
  stuck.Place = 0;
  stuck.PlayerBestLap = -1;
  stuck.UnfinishedOpponents = 2;
  stuck.StuckEpisodes = 1;
  stuck.StuckWaypoints = {3};
  stuck.Capped = true;
  racestats::TRaceOutcome fifth = win;
  fifth.Place = 5;
  for (const auto& race : {win, third, stuck, fifth})
    summary.add(race);
  EXPECT_EQ(summary.Races, 4);
  EXPECT_DOUBLE_EQ(summary.winRate(), 0.25);
  EXPECT_DOUBLE_EQ(summary.podiumRate(), 0.5);
  EXPECT_EQ(summary.PlayerBestLap, 3050);
  EXPECT_EQ(summary.FastestOpponentLap, 2990);
  EXPECT_EQ(summary.StuckEpisodes, 3);
  EXPECT_EQ(summary.UnfinishedOpponents, 2);
  EXPECT_EQ(summary.RacesWithUnfinished, 1);
  EXPECT_EQ(summary.CappedRaces, 1);
  EXPECT_EQ(summary.Contacts, 28);
  EXPECT_EQ(summary.StartContacts, 8);
  EXPECT_EQ(summary.Places[0], 1);

  const std::string text = racestats::formatTrackSummary("Track 9", summary);
  EXPECT_EQ(text.rfind("Track 9\n", 0), 0u) << text;
  EXPECT_NE(text.find("places: 1:1 2:0 3:1 4:0 5:1 unfinished:1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("wins 25%, podiums 50%"), std::string::npos) << text;
  EXPECT_NE(text.find("fastest opponent lap 29.90 s, autopilot's best lap 30.50 s"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("waypoint:count) 3:1 14:2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  off the road 3% of the driver's racing frames\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("contacts 28 (7.00 a race), 8 in the first 10 s (2.00 a race)\n"),
            std::string::npos)
      << text;

  // The table's last two columns: contacts and start contacts a race.
  const auto tail = [](const std::string& line) { return line.substr(line.size() - 16); };
  EXPECT_EQ(tail(racestats::tableRow("Track 9", summary)), "     7.00   2.00");
  EXPECT_EQ(tail(racestats::tableHeading()), " contacts  start");
}

TEST(TrackSummary, TextsOfLapsAndTheLastLine) {
  EXPECT_EQ(racestats::lapText(3105), "31.05 s");
  EXPECT_EQ(racestats::lapText(6001), "60.01 s");
  EXPECT_EQ(racestats::lapText(-1), "-");
  EXPECT_EQ(racestats::unfinishedLine(0), "unfinished opponents: 0");
  EXPECT_EQ(racestats::unfinishedLine(23), "unfinished opponents: 23");
}

// Two races on the first track at each difficulty, as racestats runs them:
// every opponent finishes at each, and the harder the difficulty the faster
// the fastest opponent lap, while the autopilot's car is the same at all
// three.
TEST(RaceStatsDifficulty, TheOpponentsLapFasterAtEachHarderDifficulty) {
  racestats::TStatsRacer racer(VANTORIX_GAME_DIR);
  std::vector<racestats::TTrackSummary> summaries;
  for (const TDifficulty difficulty : AllDifficulties) {
    SCOPED_TRACE(std::string(difficultyName(difficulty)));
    racestats::TTrackSummary summary;
    for (std::uint32_t seed = 1; seed <= 2; ++seed)
      summary.add(racer.race(0, 0, seed, difficulty));
    EXPECT_EQ(summary.UnfinishedOpponents, 0);
    EXPECT_EQ(summary.CappedRaces, 0);
    EXPECT_EQ(summary.Places[0], 0) << "the autopilot finishes";
    ASSERT_GT(summary.FastestOpponentLap, 0);
    summaries.push_back(summary);
  }
  EXPECT_GT(summaries[0].FastestOpponentLap, summaries[1].FastestOpponentLap) << "Easy, Normal";
  EXPECT_GT(summaries[1].FastestOpponentLap, summaries[2].FastestOpponentLap) << "Normal, Hard";
}

// The strong driver against the autopilot, two races of the first track
// each: it finishes every race (so it went through every checkpoint the lap
// rules ask for), keeps to the road nearly all the way, and laps faster.
TEST(RaceStatsDriver, TheStrongDriverFinishesOnTheRoadAndLapsFaster) {
  EXPECT_EQ(racestats::driverNamed("STRONG"), racestats::TDriver::Strong);
  EXPECT_EQ(racestats::driverNamed("autopilot"), racestats::TDriver::Autopilot);
  EXPECT_FALSE(racestats::driverNamed("strongest"));
  racestats::TStatsRacer racer(VANTORIX_GAME_DIR);
  std::vector<std::int32_t> bestLaps;
  for (const racestats::TDriver driver :
       {racestats::TDriver::Autopilot, racestats::TDriver::Strong}) {
    SCOPED_TRACE(std::string(racestats::driverName(driver)));
    std::int32_t best = -1;
    for (std::uint32_t seed = 1; seed <= 2; ++seed) {
      const racestats::TRaceOutcome race = racer.race(0, 0, seed, TDifficulty::Normal, driver);
      EXPECT_GE(race.Place, 1) << "seed " << seed;
      EXPECT_FALSE(race.Capped) << "seed " << seed;
      ASSERT_GT(race.PlayerRacingFrames, 0);
      EXPECT_LT(race.PlayerOffRoadFrames * 50, race.PlayerRacingFrames)
          << race.PlayerOffRoadFrames << " of " << race.PlayerRacingFrames
          << " frames off the road";
      ASSERT_GT(race.PlayerBestLap, 0);
      best = best < 0 ? race.PlayerBestLap : std::min(best, race.PlayerBestLap);
    }
    bestLaps.push_back(best);
  }
  EXPECT_LT(bestLaps[1], bestLaps[0]);
}

}  // namespace
