// The replay tool and the game agree: for a race the game ran, the times it
// kept (the results it showed, the best time it wrote to the player's files,
// the best lap it timed, and the result the replay claims) are the times
// `vxreplay verify` prints for the replay it kept of that race.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "app/screen_race.h"
#include "cars/autopilot.h"
#include "cars/headless_race.h"
#include "players/save_files.h"
#include "race/replay_file.h"
#include "race/replay_store.h"
#include "replay_tool.h"
#include "world/replay_run.h"

using car_testing::HeadlessRace;
using car_testing::RaceSetup;
using testing_support::TempFolder;

namespace {

// The "name: value" lines of the tool's output.
std::map<std::string, std::string> linesOf(const std::string& output) {
  std::map<std::string, std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    const std::size_t colon = line.find(": ");
    if (colon != std::string::npos)
      lines[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return lines;
}

std::string fileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Race {
  const char* what;
  int track;
  int car;
  int laps;
  std::uint32_t seed;
};

}  // namespace

TEST(ReplayToolAgreesWithTheGame, VerifyPrintsTheTimesTheGameKept) {
  const Race races[] = {
      {"the first track, two laps", 0, 0, 2, 12345},
      {"the third track, another car and seed", 2, 1, 1, 4242},
  };
  for (const Race& r : races) {
    SCOPED_TRACE(r.what);
    TempFolder players;
    HeadlessRace race(RaceSetup{r.track, r.car, r.laps, -1, std::nullopt, r.seed, players.path()});
    TForm1& form = race.form();
    int frames = 0;
    while (form.CurrentScreen == gsRace && frames++ < race.frameLimit()) {
      race.pilot().Step();
      while (form.Race.ClockTicks < NominalClockTicks(form.Race.RaceFrame))
        form.RaceTimerTimer();
      form.RaceScreen().SetFastForward(true);
      race.game().frame();
      form.RaceScreen().SetFastForward(false);
    }
    ASSERT_EQ(form.CurrentScreen, gsRaceOver);
    const int place = form.Race.PlayerCar->FinishPlace;
    ASSERT_GE(place, 1);
    const TRaceTime shown = form.Race.Results[static_cast<std::size_t>(place)].Time;
    const TRaceTime bestLap = form.Race.PlayerCar->BestLap;

    // "Next" keeps the race's time as the track's best, on disk at once.
    for (int i = 0; i < 3000 && !form.MenuButtons[0]->Visible; ++i)
      race.game().frame();
    ASSERT_TRUE(form.MenuButtons[0]->Visible);
    race.game().tapKey(SDLK_RETURN);
    race.game().frame();
    const TBestTimesRead onDisk =
        parseBestTimesFile(fileText(form.PlayerPath(BestTimesFileName)), {});
    ASSERT_TRUE(onDisk.Problems.empty());
    const TRaceTime kept = onDisk.BestTimes[static_cast<std::size_t>(r.track)];
    EXPECT_EQ(FormatRaceTime(kept), FormatRaceTime(shown));

    const std::filesystem::path replay = form.PlayerPath(bestReplayName(r.track));
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(runReplayTool({"verify", replay.string()}, VANTORIX_GAME_DIR, out, err), 0)
        << err.str();
    const auto verified = linesOf(out.str());
    EXPECT_EQ(verified.at("finished"), "yes");
    EXPECT_EQ(verified.at("place"), std::to_string(place));
    EXPECT_EQ(verified.at("race time"), FormatRaceTime(kept));
    EXPECT_EQ(verified.at("best lap"), FormatRaceTime(bestLap));
    EXPECT_EQ(verified.at("agrees with the recording"), "yes");

    std::ostringstream described;
    ASSERT_EQ(runReplayTool({"info", replay.string()}, VANTORIX_GAME_DIR, described, err), 0);
    EXPECT_EQ(linesOf(described.str()).at("recorded result"),
              "finished in " + FormatRaceTime(shown) + ", best lap " + FormatRaceTime(bestLap));
  }
}

// A replay kept from before the finished opponents pulled over names the
// first rules, and the tool runs it under them.
TEST(ReplayToolAgreesWithTheGame, VerifyRunsAReplayOfTheFirstRulesUnderThem) {
  const TReplayRunner runner(VANTORIX_GAME_DIR);
  std::optional<TAutopilot> pilot;
  const TReplay recorded = runner.record(
      11, 0, 7,
      [&pilot](TRaceWorld& world) {
        if (!pilot)
          pilot.emplace(world);
        return pilot->Step();
      },
      MostReplayFrames, 1, TDifficulty::Normal, TRaceRules::Race1);
  ASSERT_TRUE(recorded.Result.Finished);
  TempFolder folder;
  const std::filesystem::path file = folder.path() / "old.vxr";
  {
    const std::vector<std::uint8_t> bytes = writeReplay(recorded);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(runReplayTool({"verify", file.string()}, VANTORIX_GAME_DIR, out, err), 0) << err.str();
  const auto verified = linesOf(out.str());
  EXPECT_EQ(verified.at("race time"), FormatRaceTime(raceTimeOf(recorded.Result.RaceTime)));
  EXPECT_EQ(verified.at("agrees with the recording"), "yes");
  std::ostringstream described;
  ASSERT_EQ(runReplayTool({"info", file.string()}, VANTORIX_GAME_DIR, described, err), 0);
  EXPECT_EQ(linesOf(described.str()).at("race rules"), "vantorix-race-1");
}
