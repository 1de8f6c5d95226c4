// The question after a race, answered with the buttons as a player would:
// "b_yes1" sends the current profile's score, "b_no1" sends nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "cars/player.h"
#include "online/loopback_http.h"
#include "online/score_server_process.h"
#include "platform/gui.h"
#include "players/player_profile.h"
#include "support/race_fixture.h"

namespace {

using online_testing::ScoreServerProcess;
using online_testing::ScriptedHttpServer;

// A won race on the test track, its race-over screen counted up to the
// "Next" button, and "Next" pressed: the question is showing.
class SendQuestion : public ::testing::Test {
 protected:
  SendQuestion() : race(testing_support::rectangleTrack()), form(race.form) {
    addProfile(form.Profiles, form.ProfileCount, form.CurrentProfile, "Speedy Ann");
    form.EnterScreen(gsRace);
    form.Race.PlayerCar->FinishPlace = 1;
    form.Race.Results[1].CarId = 100;
    form.Race.PlayerFinished = true;
    form.EnterScreen(gsRaceOver);
    // A bound, in frames, on a count-up that never ends.
    for (int frame = 0; frame < 3000 && !form.MenuButtons[0]->Visible; ++frame)
      race.game.frame();
  }

  void useServer(const std::string& address) {
    std::ofstream(race.game.folder() / "Online.cfg") << "server=" << address << "\n";
  }

  void pressNextThenAnswer(bool yes) {
    ASSERT_TRUE(form.MenuButtons[0]->Visible) << "the race-over screen never offered Next";
    race.game.click(354 + 45, 372 + 15);
    race.game.frame();
    ASSERT_TRUE(form.MenuButtons[1]->Visible && form.MenuButtons[2]->Visible);
    if (yes) {
      race.game.click(307 + 40, 347 + 15);
    } else {
      race.game.click(418 + 40, 347 + 15);
    }
    race.game.frame();
    ASSERT_EQ(form.CurrentScreen, gsChooseTrack);
  }

  testing_support::RaceGame race;
  TForm1& form;
};

TEST_F(SendQuestion, NoOpensNoConnection) {
  ScriptedHttpServer server({ScriptedHttpServer::ok("OK|a|b|c|T|"), ScriptedHttpServer::ok("")});
  useServer(server.address());
  pressNextThenAnswer(false);
  EXPECT_EQ(server.connections(), 0);
  EXPECT_TRUE(race.game.application().Messages().Shown().empty());
}

TEST_F(SendQuestion, YesPutsThePlayerOnTheLeaderboard) {
  ScoreServerProcess server;
  useServer(server.address());
  pressNextThenAnswer(true);
  EXPECT_TRUE(race.game.application().Messages().Shown().empty());
  const int score = form.Profiles[static_cast<std::size_t>(form.CurrentProfile)].Score;
  const THttpResult board = form.IdHTTP1.Get("http://" + server.address() + "/scores.json");
  ASSERT_TRUE(board.Ok) << board.Error;
  EXPECT_NE(board.Body.find(
                "{\"rank\":1,\"name\":\"Speedy Ann\",\"score\":" + std::to_string(score) + ","),
            std::string::npos)
      << board.Body;
}

TEST_F(SendQuestion, YesWithoutAServerSaysSoAndGoesOn) {
  useServer("127.0.0.1:" + std::to_string(online_testing::closedPort()));
  pressNextThenAnswer(true);
  ASSERT_EQ(race.game.application().Messages().Shown().size(), 1U);
  EXPECT_EQ(race.game.application().Messages().Shown()[0], "Can't connect to server!");
  race.game.frames(3);
  EXPECT_EQ(form.CurrentScreen, gsChooseTrack);
}

}  // namespace
