// The game sends the replay of a new best race on a track to the score
// server, which runs it again and lists the verified time; a race that is
// not a new best, one raced on Easy or Hard (the boards are Normal's), or a
// game told not to, sends nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <span>
#include <string>
#include <variant>

#include "app/screen_race.h"
#include "cars/headless_race.h"
#include "online/loopback_http.h"
#include "online/score_server_process.h"
#include "platform/files.h"
#include "race/replay_file.h"
#include "race/replay_store.h"

namespace {

using car_testing::HeadlessRace;
using car_testing::RaceSetup;
using online_testing::ScoreServerProcess;
using online_testing::ScriptedHttpServer;

// One lap of the first track, the autopilot at the keys and the race clock
// on time, until the results open; the race-over screen keeps the replays as
// the game does.
void raceOneLap(HeadlessRace& race) {
  TForm1& form = race.form();
  int frames = 0;
  while (form.CurrentScreen == gsRace && frames++ < race.frameLimit()) {
    race.pilot().Step();
    while (form.Race.ClockTicks < NominalClockTicks(form.Race.RaceFrame))
      form.RaceTimerTimer();
    form.RaceScreen().SetFastForward(true);
    form.OmegaTimer1Timer();
  }
  ASSERT_EQ(form.CurrentScreen, gsRaceOver);
}

void useServer(TForm1& form, const std::string& address, const std::string& more = "") {
  std::ofstream(form.PlayerPath("Online.cfg")) << "server=" << address << "\n" << more;
}

TEST(ReplaySubmission, ANewBestRaceIsVerifiedByTheRealServerAndListed) {
  ScoreServerProcess server({"--game-folder", VANTORIX_GAME_DIR});
  HeadlessRace race(RaceSetup{0, 0, 1, -1, std::nullopt, 4242});
  TForm1& form = race.form();
  form.Profiles[static_cast<std::size_t>(form.CurrentProfile)].Name = "Ann <Speedy>";
  useServer(form, server.address());
  raceOneLap(race);

  const std::optional<std::uint32_t> best =
      storedBestRaceTime(form.PlayerPath(bestReplayName(form.CurrentTrack)));
  ASSERT_TRUE(best.has_value());
  ASSERT_TRUE(form.ReplayUploads.WaitUntilIdle(60));
  const THttpResult sent = form.ReplayUploads.LastResult();
  ASSERT_TRUE(sent.Ok) << sent.Status << " " << sent.Error << " " << sent.Body;
  EXPECT_NE(sent.Body.find("\"race_hundredths\":" + std::to_string(*best) + ","), std::string::npos)
      << sent.Body;
  EXPECT_TRUE(form.Application.Messages().Shown().empty());

  const THttpResult tracks = form.IdHTTP1.Get("http://" + server.address() + "/tracks.json");
  ASSERT_TRUE(tracks.Ok) << tracks.Error;
  EXPECT_NE(tracks.Body.find("\"name\":\"Ann \\u003cSpeedy\\u003e\",\"race_time\""),
            std::string::npos)
      << tracks.Body;
}

TEST(ReplaySubmission, NothingIsSentWithoutANewBestOrWhenTheSettingsSayNo) {
  struct Case {
    const char* what;
    std::string settings;
    bool bestBefore;
    TDifficulty difficulty = TDifficulty::Normal;
  };
  for (const Case& c : {Case{"the best is not beaten", "", true},
                        Case{"send_replays=no", "send_replays=no\n", false},
                        Case{"a new best on Easy", "", false, TDifficulty::Easy},
                        Case{"a new best on Hard", "", false, TDifficulty::Hard}}) {
    SCOPED_TRACE(c.what);
    ScriptedHttpServer server({ScriptedHttpServer::ok("{}")});
    RaceSetup setup{0, 0, 1, -1, std::nullopt, 4242};
    setup.difficulty = c.difficulty;
    HeadlessRace race(setup);
    TForm1& form = race.form();
    form.Profiles[static_cast<std::size_t>(form.CurrentProfile)].Name = "Bob";
    useServer(form, server.address(), c.settings);
    if (c.bestBefore) {
      // A best of one hundredth: no race beats it.
      TReplay fastest;
      fastest.TrackName = "Data\\data2.prd";
      fastest.Laps = 1;
      fastest.Frames = 1;
      fastest.Result = {true, 1, 1};
      ASSERT_TRUE(keepRaceReplays(fastest, form.CurrentTrack, [&](std::string_view name) {
                    return form.PlayerPath(name);
                  }).Best);
    }
    raceOneLap(race);
    if (c.difficulty != TDifficulty::Normal) {
      // The race is the player's best, kept at its difficulty.
      const auto kept = platform::readFileAtMost(form.PlayerPath(bestReplayName(form.CurrentTrack)),
                                                 MostReplayBytes);
      const TReplayRead read = readReplay(
          std::span(reinterpret_cast<const std::uint8_t*>(kept.text.data()), kept.text.size()));
      ASSERT_TRUE(std::holds_alternative<TReplay>(read));
      EXPECT_EQ(std::get<TReplay>(read).Difficulty, c.difficulty);
    }
    ASSERT_TRUE(form.ReplayUploads.WaitUntilIdle(5));
    EXPECT_TRUE(server.requestLines().empty());
  }
}

}  // namespace
