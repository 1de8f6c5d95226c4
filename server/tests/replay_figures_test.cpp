// The figures of a replay's inputs, from small replays whose every record is
// known, and the laps noted as a recorded race runs again.
#include "replay_figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "cars/autopilot.h"
#include "cars/player.h"
#include "race/race_frame.h"
#include "world/race_world.h"
#include "world/replay_run.h"

namespace scoreserver {
namespace {

namespace keys = replay_keys;
constexpr std::int32_t Released = keys::ReleasedShift;

TReplayRecord keysAt(std::uint32_t frame, std::int32_t bits) {
  return {frame, TReplayRecordKind::Keys, bits};
}

TReplayRecord clockAt(std::uint32_t frame, std::int32_t lead) {
  return {frame, TReplayRecordKind::Clock, lead};
}

TEST(ReplayFigures, AreCountedFromTheRecords) {
  struct Case {
    const char* what;
    std::uint32_t frames;
    std::vector<TReplayRecord> records;
    InputFigures expected;
  };
  const Case cases[] = {
      {"no records", 900, {}, {900, 0, InputFigures::NoPress, 0, 0}},
      {"a key held from the lights to the end",
       900,
       {keysAt(0, keys::Up)},
       {900, 1, InputFigures::NoPress, 0, 0}},
      {"a press of thirty frames",
       900,
       {keysAt(300, keys::Up), keysAt(330, keys::Up << Released)},
       {900, 2, 30, 0, 0}},
      {"a key pressed and let go between two frames",
       900,
       {keysAt(400, keys::Left << Released)},
       {900, 2, 0, 0, 0}},
      {"let go and pressed again between two frames",
       900,
       {keysAt(300, keys::Up), keysAt(310, keys::Up | keys::Up << Released),
        keysAt(340, keys::Up << Released)},
       {900, 4, 10, 0, 0}},
      // Before the start signal the car does not drive, so a release waits
      // and comes again in the next record: it is one release, not a tap.
      {"a release that waits for the start",
       900,
       {keysAt(100, keys::Up), keysAt(150, keys::Up << Released),
        keysAt(200, keys::Up << Released | keys::Left), keysAt(260, keys::Left << Released)},
       {900, 4, 50, 0, 0}},
      // Two keys at once, each pressed and let go on its own.
      {"two keys, the shorter press counts",
       900,
       {keysAt(300, keys::Up), keysAt(320, keys::Up | keys::Right),
        keysAt(323, keys::Up | keys::Right << Released), keysAt(350, keys::Up << Released)},
       {900, 4, 3, 0, 0}},
      // As far behind as a re-run allows all race long: one tick to frame
      // 900, two to 1800; each step down is below the second before it.
      {"a clock held at its limit",
       1800,
       {clockAt(250, -1), clockAt(900, -2)},
       {1800, 0, InputFigures::NoPress, 1550, 2}},
      // A clock ahead of its frames by a tick and back, then one pause.
      {"a clock ahead and back, then a pause",
       1800,
       {clockAt(300, 1), clockAt(305, 0), clockAt(310, 1), clockAt(315, 0), clockAt(1000, -1),
        clockAt(1004, 0), clockAt(1008, -1)},
       {1800, 0, InputFigures::NoPress, 0, 1}},
      // Back within the second to a lead it had: one pause, and the frames
      // at the limit are those with the lag of one tick before frame 900.
      {"a pause and its tick back and forth",
       600,
       {clockAt(300, -1), clockAt(305, 0), clockAt(310, -1)},
       {600, 0, InputFigures::NoPress, 295, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TReplay replay;
    replay.Frames = c.frames;
    replay.Records = c.records;
    EXPECT_EQ(inputFiguresOf(replay), c.expected);
  }
}

// After the player's finish the clock may stand, as the race screen stops it
// once every car is in: its lead then falls frame by frame, which counted
// would look like a pause a frame and a clock far past its limit.
TEST(ReplayFigures, TheClockCountsOnlyUntilThePlayersFinish) {
  TReplay replay;
  replay.Frames = 1500;
  const std::uint32_t finish = 1350;
  replay.Records.push_back(clockAt(600, 1));
  std::int32_t lead = 1;
  for (std::uint32_t frame = finish; frame < replay.Frames; ++frame) {
    const auto standing =
        static_cast<std::int32_t>(1 - (NominalClockTicks(frame) - NominalClockTicks(finish)));
    if (standing != lead)
      replay.Records.push_back(clockAt(frame, lead = standing));
  }
  EXPECT_EQ(inputFiguresOf(replay, finish), (InputFigures{1500, 0, InputFigures::NoPress, 0, 0}));
  const InputFigures unbounded = inputFiguresOf(replay);
  EXPECT_GT(unbounded.pauses, 100) << "without the finish, each tick the clock stood is a pause";
  EXPECT_GT(unbounded.clockAtLimitFrames, 0);
}

TEST(ReplayFigures, AreGivenASecondAndAsAShareOfTheRace) {
  const InputFigures figures{1800, 60, 3, 775, 2};
  EXPECT_DOUBLE_EQ(keyChangesPerSecond(figures), 3.0);
  // 775 of the 1550 frames from the start signal on.
  EXPECT_DOUBLE_EQ(clockAtLimitPercent(figures), 50.0);
  EXPECT_DOUBLE_EQ(keyChangesPerSecond(InputFigures{}), 0.0);
  EXPECT_DOUBLE_EQ(clockAtLimitPercent(InputFigures{}), 0.0);
}

TimeFigures timeWith(std::int64_t id, const std::string& name, InputFigures figures) {
  TimeFigures time;
  time.timeId = id;
  time.laps = 3;
  time.rank = static_cast<int>(id);
  time.name = name;
  time.raceTime = 6000 + static_cast<std::int32_t>(id);
  time.figures = figures;
  return time;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    lines.push_back(line);
  return lines;
}

TEST(ReplayFigures, TheTimeThatStandsOutIsNamedWithItsFigure) {
  // Five players alike: about 4 key changes a second, presses of 5 frames
  // or more, the clock never at its limit, a pause or none in 60 seconds.
  const std::vector<TimeFigures> alike = {
      timeWith(1, "A", {5400, 360, 6, 0, 0}), timeWith(2, "B", {5400, 400, 5, 0, 1}),
      timeWith(3, "C", {5400, 380, 7, 0, 0}), timeWith(4, "D", {5400, 420, 5, 0, 1}),
      timeWith(5, "E", {5400, 390, 6, 0, 0})};
  for (const Oddness& oddness : oddnessOf(alike))
    EXPECT_LT(oddness.score, 2.0) << oddness.figure;

  struct Case {
    const char* what;
    InputFigures figures;
    const char* figure;
  };
  const Case cases[] = {
      {"a program's keys", {5400, 2400, 1, 0, 0}, "key changes a second"},
      {"presses of one frame", {5400, 390, 1, 0, 0}, "shortest press"},
      {"a clock slowed all race", {5400, 390, 6, 5000, 0}, "clock at its limit"},
      {"paused every few seconds", {5400, 390, 6, 0, 20}, "pauses a minute"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TimeFigures> times = alike;
    times.insert(times.begin() + 2, timeWith(9, "Odd", c.figures));
    const std::vector<Oddness> oddness = oddnessOf(times);
    EXPECT_EQ(oddness[2].figure, c.figure);
    EXPECT_GE(oddness[2].score, 4.0);
    for (std::size_t i = 0; i < times.size(); ++i) {
      if (i != 2) {
        EXPECT_LT(oddness[i].score, oddness[2].score) << times[i].name;
      }
    }
    // The report puts it first, under its title and heading line.
    const std::vector<std::string> lines = linesOf(figuresReport(1, times));
    ASSERT_EQ(lines.size(), 2 + times.size());
    EXPECT_TRUE(lines[2].ends_with(" Odd")) << lines[2];
    EXPECT_NE(lines[2].find(c.figure), std::string::npos) << lines[2];
  }
}

TEST(ReplayFigures, AReportNamesTheTrackAndEscapesNamesOfFormerRules) {
  const std::string report =
      figuresReport(1, {timeWith(7, "Ren\xC3\xA9", {}), timeWith(8, "Evil\xE2\x80\xAEman", {})});
  EXPECT_EQ(report.rfind("Track 1", 0), 0U) << report;
  EXPECT_NE(report.find("2 times"), std::string::npos) << report;
  EXPECT_NE(report.find(" Ren\xC3\xA9\n"), std::string::npos) << report;
  // A direction override, allowed before today's rules, cannot turn the
  // moderator's line around.
  EXPECT_EQ(report.find("\xE2\x80\xAE"), std::string::npos) << report;
  EXPECT_NE(report.find("Evil\\xe2\\x80\\xaeman"), std::string::npos) << report;
}

// The first track's own race of three laps, the autopilot at the keys, run
// again with a lap timer: the laps make up the race after the way to the
// line, and the fastest of them is the best lap the race gives.
TEST(ReplayFigures, TheLapsOfARaceRunAgainMakeUpItsTimes) {
  const TReplayRunner runner(VANTORIX_GAME_DIR);
  std::optional<TAutopilot> pilot;
  const TReplay replay = runner.record(
      0, 0, 4242,
      [&pilot](TRaceWorld& world) {
        if (!pilot)
          pilot.emplace(world);
        return pilot->Step();
      },
      MostReplayFrames, 3);
  ASSERT_TRUE(replay.Result.Finished);

  LapTimer laps;
  std::uint32_t firstCrossing = 0;
  TReplayRunOptions options;
  options.AfterFrame = [&](const TRaceWorld& world) {
    const bool before = laps.lapTimes().empty();
    laps.afterFrame(world);
    if (before && firstCrossing == 0 && world.PlayerCar->LapsDone == 1)
      firstCrossing = hundredthsOf(world.PlayerCar->RaceTime);
  };
  const TReplayRun run = runner.run(replay, options);
  ASSERT_TRUE(std::holds_alternative<TVerifiedRace>(run));
  const std::vector<std::int32_t>& times = laps.lapTimes();
  ASSERT_EQ(times.size(), 3U);
  EXPECT_EQ(*std::min_element(times.begin(), times.end()),
            static_cast<std::int32_t>(replay.Result.BestLap));
  EXPECT_GT(firstCrossing, 0U);
  EXPECT_EQ(std::accumulate(times.begin(), times.end(), 0) + firstCrossing, replay.Result.RaceTime);

  // The autopilot keeps the clock on its frames and steers by the frame.
  const InputFigures figures = inputFiguresOf(replay);
  EXPECT_EQ(figures.frames, static_cast<std::int32_t>(replay.Frames));
  EXPECT_GT(figures.keyChanges, 0);
  EXPECT_GE(figures.shortestPress, 1);
  EXPECT_EQ(figures.clockAtLimitFrames, 0);
  EXPECT_EQ(figures.pauses, 0);
}

}  // namespace
}  // namespace scoreserver
