// Replays of whole races. A race is raced in the headless game (the real
// race screen, the autopilot at the keys, the clock of a machine a little
// slower than the frame rate) and recorded by its race world; the recording is
// run again by the replay runner, in a world of its own, and every car's
// position, laps and race time must come out the same in every frame, to the
// last bit. The races are recorded at test time, so this holds for whatever
// the tracks are.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/screen_race.h"
#include "cars/autopilot.h"
#include "cars/headless_race.h"
#include "race/race_frame.h"
#include "race/replay_file.h"
#include "race/replay_store.h"
#include "world/replay_run.h"

using car_testing::HeadlessRace;
using car_testing::RaceSetup;

namespace {

using Trace = std::vector<std::vector<TCarTrace>>;

struct RecordedRace {
  TReplay replay;
  Trace trace;
  std::vector<std::uint8_t> lastReplayFile;
};

// Ticks before frame `frame` on a machine that makes 88 frames a second: the
// clock gains on the nominal clock, which the replay must record.
std::int64_t slowMachineTicks(std::uint32_t frame) {
  return frame <= StartSignalFrame
             ? 0
             : (static_cast<std::int64_t>(frame) - StartSignalFrame) * 100 / 88;
}

// One lap on catalogue track `track` with the track's own field, raced until
// the results open.
RecordedRace raceInTheGame(int track, std::uint32_t seed) {
  HeadlessRace race(RaceSetup{track, 0, 1, -1, std::nullopt, seed});
  TForm1& form = race.form();
  RecordedRace recorded;
  int frames = 0;
  while (form.CurrentScreen == gsRace && frames < race.frameLimit()) {
    race.pilot();
    while (form.Race.ClockTicks < slowMachineTicks(form.Race.RaceFrame))
      form.RaceTimerTimer();
    form.RaceScreen().SetFastForward(true);
    form.OmegaTimer1Timer();
    recorded.trace.push_back(traceOf(form.Race));
    ++frames;
  }
  EXPECT_EQ(form.CurrentScreen, gsRaceOver) << "the race did not end on track " << track;
  recorded.replay = form.Race.Recording();
  std::ifstream in(form.PlayerPath(LastReplayName), std::ios::binary);
  recorded.lastReplayFile.assign(std::istreambuf_iterator<char>(in), {});
  return recorded;
}

const TReplayRunner& runner() {
  static const TReplayRunner shared(VANTORIX_GAME_DIR);
  return shared;
}

struct Rerun {
  TReplayRun result;
  Trace trace;
};

Rerun rerun(const TReplay& replay) {
  Rerun out;
  TReplayRunOptions options;
  options.AfterFrame = [&out](const TRaceWorld& world) { out.trace.push_back(traceOf(world)); };
  out.result = runner().run(writeReplay(replay), options);
  return out;
}

// The first frame the traces differ in, or none.
std::optional<std::size_t> firstDifference(const Trace& a, const Trace& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i])
      return i;
  }
  if (a.size() != b.size())
    return std::min(a.size(), b.size());
  return std::nullopt;
}

std::string refusalOf(const TReplayRun& run) {
  const auto* refused = std::get_if<TReplayRefusal>(&run);
  return refused != nullptr ? refused->Reason : "not refused";
}

// A race recorded without the game around it, for the refusals.
const TReplay& sampleReplay() {
  static const TReplay replay = [] {
    std::optional<TAutopilot> pilot;
    return runner().record(0, 0, 99, [&pilot](TRaceWorld& world) {
      if (!pilot)
        pilot.emplace(world);
      return pilot->Step();
    });
  }();
  return replay;
}

class EveryTrack : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(EveryTrack, ARecordedRaceReplaysToTheSameWholeTrace) {
  const RecordedRace recorded =
      raceInTheGame(GetParam(), 4242u + static_cast<std::uint32_t>(GetParam()));
  ASSERT_EQ(recorded.trace.size(), recorded.replay.Frames);
  // The clock of the slower machine is in the replay.
  EXPECT_TRUE(
      std::any_of(recorded.replay.Records.begin(), recorded.replay.Records.end(),
                  [](const TReplayRecord& r) { return r.Kind == TReplayRecordKind::Clock; }));
  // The game kept the race as its last replay.
  EXPECT_EQ(recorded.lastReplayFile, writeReplay(recorded.replay));

  const Rerun again = rerun(recorded.replay);
  const auto* verified = std::get_if<TVerifiedRace>(&again.result);
  ASSERT_NE(verified, nullptr) << refusalOf(again.result);
  const std::optional<std::size_t> differs = firstDifference(recorded.trace, again.trace);
  EXPECT_FALSE(differs.has_value()) << "the re-run leaves the race in frame " << *differs;
  EXPECT_TRUE(verified->AgreesWithRecording);
  EXPECT_EQ(verified->Finished, recorded.replay.Result.Finished);
  EXPECT_EQ(hundredthsOf(verified->RaceTime), recorded.replay.Result.RaceTime);
  EXPECT_EQ(hundredthsOf(verified->BestLap), recorded.replay.Result.BestLap);
}

INSTANTIATE_TEST_SUITE_P(Tracks, EveryTrack, ::testing::Range(0, 12),
                         [](const auto& info) { return "Track" + std::to_string(info.param + 1); });

// The clock may stand once the player is in: the race screen stops it when
// every car is in, and a pause after the finish leaves it stopped while the
// frames up to the results run on. The player's time is taken by then, so the
// race's replay is still the race; before the finish a clock that falls
// behind its frames is refused (below).
TEST(ReplayRace, AClockThatStandsAfterThePlayersFinishIsStillTheRace) {
  HeadlessRace race(RaceSetup{2, 0, 1, -1, std::nullopt, 4244u});
  TForm1& form = race.form();
  bool pausedAfterFinish = false;
  int frames = 0;
  while (form.CurrentScreen != gsRaceOver && frames < race.frameLimit()) {
    if (form.CurrentScreen == gsRace) {
      race.pilot();
      // The clock ticks only while it runs, as the window's timer does.
      while (form.RaceTimer.Enabled() &&
             form.Race.ClockTicks < slowMachineTicks(form.Race.RaceFrame))
        form.RaceTimerTimer();
      form.RaceScreen().SetFastForward(true);
      if (form.Race.PlayerFinished && !pausedAfterFinish) {
        race.game().tapKey(SDLK_p);
        pausedAfterFinish = true;
      }
    } else if (form.CurrentScreen == gsPause) {
      race.game().tapKey(SDLK_p);
    }
    race.game().frame();
    ++frames;
  }
  ASSERT_EQ(form.CurrentScreen, gsRaceOver);
  ASSERT_TRUE(pausedAfterFinish);
  const TReplay recorded = form.Race.Recording();
  ASSERT_TRUE(recorded.Result.Finished);
  const auto lastClock =
      std::find_if(recorded.Records.rbegin(), recorded.Records.rend(),
                   [](const TReplayRecord& r) { return r.Kind == TReplayRecordKind::Clock; });
  ASSERT_NE(lastClock, recorded.Records.rend());
  EXPECT_LT(lastClock->Value, -MostClockLag(lastClock->Frame))
      << "the clock stood through the frames after the pause";

  const Rerun again = rerun(recorded);
  const auto* verified = std::get_if<TVerifiedRace>(&again.result);
  ASSERT_NE(verified, nullptr) << refusalOf(again.result);
  EXPECT_TRUE(verified->AgreesWithRecording);
  EXPECT_EQ(hundredthsOf(verified->RaceTime), recorded.Result.RaceTime);
  EXPECT_EQ(hundredthsOf(verified->BestLap), recorded.Result.BestLap);
}

TEST(ReplayRace, AReplayWithAnInputChangedGivesAnotherRace) {
  const TReplay& recorded = sampleReplay();
  ASSERT_TRUE(recorded.Result.Finished);
  const Rerun original = rerun(recorded);
  ASSERT_TRUE(std::holds_alternative<TVerifiedRace>(original.result)) << refusalOf(original.result);

  // One key record after the start: the keys of that frame are others.
  TReplay changed = recorded;
  const auto first =
      std::find_if(changed.Records.begin(), changed.Records.end(), [](const TReplayRecord& r) {
        return r.Kind == TReplayRecordKind::Keys && r.Frame > StartSignalFrame;
      });
  ASSERT_NE(first, changed.Records.end());
  first->Value ^= replay_keys::Up | replay_keys::Down;
  const Rerun one = rerun(changed);
  ASSERT_TRUE(std::holds_alternative<TVerifiedRace>(one.result)) << refusalOf(one.result);
  EXPECT_TRUE(firstDifference(original.trace, one.trace).has_value());

  // The player lifts off for the first second: another race, another result.
  TReplay late = recorded;
  for (TReplayRecord& record : late.Records) {
    if (record.Kind == TReplayRecordKind::Keys && record.Frame < StartSignalFrame + 90)
      record.Value &= ~replay_keys::Up;
  }
  const Rerun slow = rerun(late);
  const auto* verified = std::get_if<TVerifiedRace>(&slow.result);
  ASSERT_NE(verified, nullptr) << refusalOf(slow.result);
  EXPECT_TRUE(firstDifference(original.trace, slow.trace).has_value());
  EXPECT_FALSE(verified->AgreesWithRecording);
  EXPECT_TRUE(!verified->Finished || hundredthsOf(verified->RaceTime) != recorded.Result.RaceTime);
}

// A race at each difficulty, recorded with the autopilot over one lap of
// the first track: the replay keeps the difficulty and re-runs to the same
// race at it, to the last bit of every car; the same inputs at either other
// difficulty are another race, and the opponents are where it differs.
TEST(ReplayRace, ARaceRerunsAtTheDifficultyItWasRacedAt) {
  for (const TDifficulty difficulty : AllDifficulties) {
    SCOPED_TRACE(std::string(difficultyName(difficulty)));
    std::optional<TAutopilot> pilot;
    Trace recordedTrace;
    const TReplay recorded = runner().record(
        0, 0, 31,
        [&](TRaceWorld& world) {
          if (!pilot)
            pilot.emplace(world);
          if (world.RaceFrame > 0)
            recordedTrace.push_back(traceOf(world));
          return pilot->Step();
        },
        MostReplayFrames, 1, difficulty);
    EXPECT_EQ(recorded.Difficulty, difficulty);
    const Rerun same = rerun(recorded);
    const auto* verified = std::get_if<TVerifiedRace>(&same.result);
    ASSERT_NE(verified, nullptr) << refusalOf(same.result);
    EXPECT_TRUE(verified->AgreesWithRecording);
    // The recording's trace is taken before each frame, the re-run's after:
    // the re-run's frame n is the recording's frame n + 1.
    const Trace shifted(same.trace.begin(), same.trace.end() - 1);
    EXPECT_FALSE(firstDifference(recordedTrace, shifted).has_value());

    for (const TDifficulty other : AllDifficulties) {
      if (other == difficulty)
        continue;
      TReplay moved = recorded;
      moved.Difficulty = other;
      const Rerun elsewhere = rerun(moved);
      ASSERT_TRUE(std::holds_alternative<TVerifiedRace>(elsewhere.result))
          << refusalOf(elsewhere.result);
      const std::optional<std::size_t> differs = firstDifference(same.trace, elsewhere.trace);
      ASSERT_TRUE(differs.has_value()) << "on " << difficultyName(other);
      const std::vector<TCarTrace>& a = same.trace[*differs];
      const std::vector<TCarTrace>& b = elsewhere.trace[*differs];
      EXPECT_EQ(a.front(), b.front()) << "the player's car drives the same way at first";
      EXPECT_NE(std::vector(a.begin() + 1, a.end()), std::vector(b.begin() + 1, b.end()));
    }
  }
}

TEST(ReplayRace, ReplaysThatCannotBeRunAreRefusedWithTheirReason) {
  const TReplay& good = sampleReplay();
  const auto with = [&good](auto change) {
    TReplay replay = good;
    change(replay);
    return writeReplay(replay);
  };
  const std::vector<std::uint8_t> bytes = writeReplay(good);
  std::vector<std::uint8_t> noise(bytes.size());
  std::uint32_t state = 12345;
  for (std::uint8_t& byte : noise) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"another track hash", with([](TReplay& r) { r.TrackHash ^= 1; }),
       "The replay was raced on another version of the track than " + good.TrackName + "."},
      {"a truncated file", std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 10),
       "The replay's length is not the length its header gives."},
      {"random bytes", noise, "The file is not a replay."},
      {"a track outside the game",
       with([](TReplay& r) { r.TrackName = "..\\..\\Data\\data2.prd"; }),
       "The replay's track is not one of the game's tracks."},
      {"other race rules", with([](TReplay& r) { r.RulesVersion = "vantorix-race-0"; }),
       "The replay was recorded under other race rules (vantorix-race-0)."},
      {"other opponents' cars", with([](TReplay& r) {
         r.OpponentCars.back() =
             static_cast<std::uint8_t>((r.OpponentCars.back() + 1) % r.UnlockedCars);
       }),
       "The opponents' cars are not the ones the race draws."},
      {"a clock slower than the frames before the finish", with([](TReplay& r) {
         std::erase_if(r.Records, [](const TReplayRecord& record) {
           return record.Kind == TReplayRecordKind::Clock;
         });
         const std::uint32_t early = StartSignalFrame + 90;
         const auto at =
             std::find_if(r.Records.begin(), r.Records.end(),
                          [early](const TReplayRecord& record) { return record.Frame > early; });
         r.Records.insert(at, {early, TReplayRecordKind::Clock, -60});
       }),
       "The race clock runs slower than the frames allow."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(refusalOf(runner().run(c.bytes)), c.reason) << c.what;

  TReplayRunOptions shortRaces;
  shortRaces.MostFrames = good.Frames - 1;
  EXPECT_EQ(refusalOf(runner().run(bytes, shortRaces)),
            "The race is longer than " + std::to_string(good.Frames - 1) + " frames.");
}
