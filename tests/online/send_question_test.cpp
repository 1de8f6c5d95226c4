// The question after a race, answered with the buttons as a player would:
// "b_yes1" sends the current profile's score, "b_no1" sends nothing. The
// score goes in the background: the race-over screen keeps drawing, says it
// is sending, and goes on to the choice of track when the answer comes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/screen_race.h"
#include "app/screen_race_over.h"
#include "cars/headless_race.h"
#include "cars/player.h"
#include "online/loopback_http.h"
#include "online/score_server_process.h"
#include "platform/gui.h"
#include "players/player_profile.h"
#include "support/race_fixture.h"

namespace {

using online_testing::ScoreServerProcess;
using online_testing::ScriptedHttpServer;
using online_testing::SubmissionStart;
using Clock = std::chrono::steady_clock;

const std::string CannotConnect = "Can't connect to server!";

// What the game asked of the server, less the track boards the choice of
// track asks for as it opens after the results.
std::vector<std::string> scoreRequests(const ScriptedHttpServer& server) {
  std::vector<std::string> lines = server.requestLines();
  std::erase_if(lines, [](const std::string& line) { return line.rfind("GET /tracks/", 0) == 0; });
  return lines;
}

// The near-white pixels where the answered question's buttons were, under
// the results' last row: the note's text. The test pictures there are grey.
int notePixels(const TForm1& form) {
  const auto pixels = form.OmegaScreen1.ReadPixels();
  int count = 0;
  for (int y = 351; y < 377; ++y) {
    for (int x = 300; x < 500; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y * 800 + x)];
      if (((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0 && (p & 0xFF) > 0xC0)
        ++count;
    }
  }
  return count;
}

// A won race on the test track, its race-over screen counted up to the
// "Next" button, and "Next" pressed: the question is showing.
class QuestionScreen {
 public:
  QuestionScreen() : race(testing_support::rectangleTrack()), form(race.form) {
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

  // "No" goes straight on to the choice of track; "Yes" leaves the screen
  // waiting for the server.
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
    if (!yes) {
      ASSERT_EQ(form.CurrentScreen, gsChooseTrack);
    }
  }

  // Frames at the game's pace (90 a second) until the answer takes the
  // screen away, for a minute at most: how many frames the race-over screen
  // ran with the score on its way. Notes whether a message came up before
  // the answer.
  int framesUntilTheAnswer() {
    constexpr auto period = std::chrono::microseconds(11111);
    int frames = 0;
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(60);
    Clock::time_point next = Clock::now();
    while (form.CurrentScreen == gsRaceOver && Clock::now() < giveUp) {
      const bool onItsWay = form.ScoreSender.State() == TScoreSendState::Sending;
      const auto& results = form.ScreenObject<TRaceOverScreen>(gsRaceOver);
      const int before = results.Frames();
      race.game.frame();
      if (onItsWay && form.CurrentScreen == gsRaceOver && results.Frames() == before + 1)
        ++frames;
      if (form.CurrentScreen == gsRaceOver && !shown().empty())
        messageBeforeTheAnswer = true;
      next = std::max(next + period, Clock::now());
      std::this_thread::sleep_until(next);
    }
    return frames;
  }

  const std::vector<std::string>& shown() { return race.game.application().Messages().Shown(); }

  testing_support::RaceGame race;
  TForm1& form;
  bool messageBeforeTheAnswer = false;
};

class SendQuestion : public ::testing::Test, public QuestionScreen {};

TEST_F(SendQuestion, NoOpensNoConnection) {
  ScriptedHttpServer server({ScriptedHttpServer::ok("OK|a|b|c|T|"), ScriptedHttpServer::ok("")});
  useServer(server.address());
  pressNextThenAnswer(false);
  EXPECT_TRUE(scoreRequests(server).empty());
  EXPECT_EQ(form.ScoreSender.State(), TScoreSendState::Idle);
  EXPECT_TRUE(shown().empty());
}

TEST_F(SendQuestion, YesPutsThePlayerOnTheLeaderboard) {
  ScoreServerProcess server;
  useServer(server.address());
  pressNextThenAnswer(true);
  framesUntilTheAnswer();
  ASSERT_EQ(form.CurrentScreen, gsChooseTrack);
  EXPECT_TRUE(shown().empty());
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
  framesUntilTheAnswer();
  ASSERT_EQ(form.CurrentScreen, gsChooseTrack);
  ASSERT_EQ(shown().size(), 1U);
  EXPECT_EQ(shown()[0], CannotConnect);
  EXPECT_TRUE(form.MessagePanel.Up()) << "the game's own message panel, over the choice of track";
  race.game.frames(3);
  EXPECT_EQ(form.CurrentScreen, gsChooseTrack);
}

// A server that holds its version reply for 8 s, with time-outs long enough
// that the answer is the server's: the screen runs its frames all the while
// and says it is sending; then the answer comes as the reply decides.
TEST(SendQuestionSlowServer, TheScreenKeepsDrawingUntilTheAnswerComes) {
  struct Case {
    const char* what;
    std::string versionReply;
    std::vector<std::string> shown;
    std::size_t requests;
  };
  const Case cases[] = {
      {"a token: the score goes", ScriptedHttpServer::ok("OK|a|b|c|T|"), {}, 2},
      {"no token", ScriptedHttpServer::ok("Closed for repairs"), {CannotConnect}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedHttpServer server(
        {ScriptedHttpServer::later(8, c.versionReply), ScriptedHttpServer::ok("")});
    QuestionScreen screen;
    TForm1& form = screen.form;
    screen.useServer(server.address());
    form.IdHTTP1.ConnectTimeoutSeconds = 30;
    form.IdHTTP1.TotalTimeoutSeconds = 30;
    // The pointer rests in a corner, off the note.
    screen.race.game.mouseMove(790, 590);
    screen.race.game.frame();
    EXPECT_EQ(notePixels(form), 0) << "the results, no note";
    screen.pressNextThenAnswer(true);
    screen.race.game.mouseMove(790, 590);
    screen.race.game.frame();
    ASSERT_EQ(form.CurrentScreen, gsRaceOver);
    EXPECT_EQ(form.ScoreSender.State(), TScoreSendState::Sending);
    EXPECT_FALSE(form.MenuButtons[1]->Visible || form.MenuButtons[2]->Visible);
    EXPECT_GT(notePixels(form), 50) << "\"Sending score...\" where the buttons were";

    // At the game's pace about 720 frames run in 8 s; a send that held the
    // frame would let one run.
    const int frames = screen.framesUntilTheAnswer();
    std::printf("[ frames ] %d race-over frames while the score was on its way (%s)\n", frames,
                c.what);
    EXPECT_GE(frames, 100);
    EXPECT_FALSE(screen.messageBeforeTheAnswer);
    ASSERT_EQ(form.CurrentScreen, gsChooseTrack);
    EXPECT_EQ(screen.shown(), c.shown);
    EXPECT_EQ(form.MessagePanel.Up(), !c.shown.empty());
    EXPECT_EQ(form.ScoreSender.State(), TScoreSendState::Idle);
    const auto lines = scoreRequests(server);
    ASSERT_EQ(lines.size(), c.requests);
    if (c.requests == 2) {
      EXPECT_EQ(lines[1].rfind(SubmissionStart, 0), 0U) << lines[1];
    }
  }
}

// The player closes the game while a server holds the version request, with
// time-outs of two minutes: the game ends without a word about the score,
// the score never goes, and the end does not wait for the time-outs (the
// bound is far above the second the request takes to let go).
TEST(SendQuestionLeaving, TheGameEndsWhileTheScoreIsOnItsWay) {
  ScriptedHttpServer server({ScriptedHttpServer::Stall, ScriptedHttpServer::ok("")});
  auto screen = std::make_unique<QuestionScreen>();
  screen->useServer(server.address());
  screen->form.IdHTTP1.ConnectTimeoutSeconds = 120;
  screen->form.IdHTTP1.TotalTimeoutSeconds = 120;
  screen->pressNextThenAnswer(true);
  for (int frame = 0; frame < 1000 && server.connections() == 0; ++frame) {
    screen->race.game.frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(server.connections(), 1);
  screen->race.game.frames(10);
  EXPECT_EQ(screen->form.CurrentScreen, gsRaceOver);

  screen->race.game.finish();
  EXPECT_TRUE(screen->shown().empty());
  EXPECT_TRUE(screen->race.game.application().Messages().SystemBoxTexts().empty());
  const Clock::time_point before = Clock::now();
  screen.reset();
  EXPECT_LT(Clock::now() - before, std::chrono::seconds(60));
  EXPECT_EQ(server.connections(), 1);
}

// Watching the race (R) leaves the race-over screen while the score is on its
// way. The answer that comes meanwhile is the results' business, not the
// replay's: nothing shows over the replay; back on the results the player
// hears it, and the choice of track opens. The new best race's replay went
// once, as the results first opened, and not again as they open again.
TEST(SendQuestionLeaving, AnAnswerThatComesWhileTheRaceIsWatchedWaitsForTheResults) {
  ScriptedHttpServer server(
      {ScriptedHttpServer::ok("{}"),
       ScriptedHttpServer::later(2, ScriptedHttpServer::ok("Closed for repairs"))});
  car_testing::HeadlessRace race(car_testing::RaceSetup{0, 0, 1, -1, std::nullopt, 4242});
  TForm1& form = race.form();
  std::ofstream(form.PlayerPath("Online.cfg")) << "server=" << server.address() << "\n";
  for (int frames = 0; form.CurrentScreen == gsRace && frames < race.frameLimit(); ++frames) {
    race.pilot().Step();
    while (form.Race.ClockTicks < NominalClockTicks(form.Race.RaceFrame))
      form.RaceTimerTimer();
    form.RaceScreen().SetFastForward(true);
    form.OmegaTimer1Timer();
  }
  form.RaceScreen().SetFastForward(false);
  ASSERT_EQ(form.CurrentScreen, gsRaceOver);
  ASSERT_TRUE(form.ReplayUploads.WaitUntilIdle(60));
  ASSERT_EQ(server.requestLines().size(), 1U);
  EXPECT_EQ(server.requestLines()[0].rfind("POST /replays?", 0), 0U) << server.requestLines()[0];

  for (int frame = 0; frame < 3000 && !form.MenuButtons[0]->Visible; ++frame)
    race.game().frame();
  ASSERT_TRUE(form.MenuButtons[0]->Visible);
  testing_support::press(*form.MenuButtons[0]);
  race.game().frame();
  testing_support::press(*form.MenuButtons[2]);
  race.game().tapKey(SDLK_r);
  race.game().frame();
  ASSERT_EQ(form.CurrentScreen, gsWatchReplay);

  const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(60);
  while (form.ScoreSender.State() == TScoreSendState::Sending && Clock::now() < giveUp) {
    race.game().frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(form.ScoreSender.State(), TScoreSendState::Failed);
  race.game().frames(5);
  EXPECT_EQ(form.CurrentScreen, gsWatchReplay);
  EXPECT_TRUE(race.game().application().Messages().Shown().empty()) << "nothing over the replay";

  race.game().tapKey(SDLK_ESCAPE);
  race.game().frame();
  ASSERT_EQ(form.CurrentScreen, gsRaceOver);
  race.game().frame();
  EXPECT_EQ(form.CurrentScreen, gsChooseTrack);
  const auto& shown = race.game().application().Messages().Shown();
  ASSERT_EQ(shown.size(), 1U);
  EXPECT_EQ(shown[0], CannotConnect);
  ASSERT_TRUE(form.ReplayUploads.WaitUntilIdle(60));
  EXPECT_EQ(scoreRequests(server).size(), 2U) << "the replay once, then the version request";
}

}  // namespace
