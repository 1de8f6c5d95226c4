// The world's ghosts: a track's board and a time's replay fetched in the
// background from the real score server (started on the loopback by the
// test), re-run by the race's own rules before they are raced; a replay
// altered on the way or in the player's folder is refused with the message
// the player is shown; and the choice of track and the race use them.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <variant>

#include "app/form.h"
#include "app/screen_choose_track.h"
#include "app/screen_race.h"
#include "app/world_ghosts.h"
#include "cars/autopilot.h"
#include "online/installation_key.h"
#include "online/loopback_http.h"
#include "online/replay_submission.h"
#include "online/score_server_process.h"
#include "platform/files.h"
#include "race/replay_file.h"
#include "race/replay_store.h"
#include "support/headless_game.h"
#include "world/replay_run.h"

namespace {

using online_testing::ScoreServerProcess;
using online_testing::ScriptedHttpServer;
using testing_support::HeadlessGame;
using testing_support::TempFolder;

const TReplayRunner& worldGhostsRunner() {
  static const TReplayRunner shared(VANTORIX_GAME_DIR);
  return shared;
}

// One lap of the first track, the autopilot at the keys.
const TReplay& oneLapReplay() {
  static const TReplay replay = [] {
    std::optional<TAutopilot> pilot;
    return worldGhostsRunner().record(
        0, 0, 77,
        [&pilot](TRaceWorld& world) {
          if (!pilot)
            pilot.emplace(world);
          return pilot->Step();
        },
        MostReplayFrames, 1);
  }();
  return replay;
}

std::string bytesOf(const TReplay& replay) {
  const std::vector<std::uint8_t> bytes = writeReplay(replay);
  return {bytes.begin(), bytes.end()};
}

// The real server, verifying with the game's folder, with Ann's lap on the
// first track's one-lap board.
class ServerWithALap {
 public:
  ServerWithALap() : server_({"--game-folder", VANTORIX_GAME_DIR}) {
    const auto key = TInstallationKey::loadOrCreate(keys_.path() / InstallationKeyFileName);
    EXPECT_TRUE(key.has_value());
    const std::string replay = bytesOf(oneLapReplay());
    THttpClient client;
    client.TotalTimeoutSeconds = 60;
    const THttpResult sent = client.Post(replayUploadUrl(server_.address(), "Ann", replay, *key),
                                         replay, "application/octet-stream");
    EXPECT_TRUE(sent.Ok) << sent.Status << " " << sent.Error << " " << sent.Body;
  }
  const std::string& address() const { return server_.address(); }

 private:
  TempFolder keys_;
  ScoreServerProcess server_;
};

// The choice of track of a game that asks `server`, the first track at one
// lap, the world record chosen.
TForm1& chooseTheRecord(HeadlessGame& game, const std::string& server) {
  std::ofstream(game.folder() / "Online.cfg") << "server=" << server << "\n";
  game.start();
  TForm1& form = game.form();
  form.Tracks[0].Laps = 1;
  form.GhostChoice = TGhostChoice::WorldRecord;
  form.LeaveScreen(gsLogo);
  form.EnterScreen(gsChooseTrack);
  return form;
}

// The race opened, driven by the autopilot with the clock on time, frame by
// frame to the player's finish; `afterFrame` looks at each.
void raceToTheFinish(TForm1& form, const std::function<void()>& afterFrame) {
  TRaceScreen& screen = form.RaceScreen();
  screen.Autopilot().emplace(form.Race);
  for (int frames = 0; !form.Race.PlayerFinished && frames < 20000; ++frames) {
    while (form.Race.ClockTicks < NominalClockTicks(form.Race.RaceFrame))
      form.RaceTimerTimer();
    screen.SetFastForward(true);
    form.OmegaTimer1Timer();
    afterFrame();
  }
  ASSERT_TRUE(form.Race.PlayerFinished);
}

TRivalAsk askFor(const std::string& server, const TBoardTime& time, const TempFolder& folder) {
  TRivalAsk ask;
  ask.Server = server;
  ask.Time = time;
  ask.Expected = {oneLapReplay().TrackName, 1, time.RaceHundredths};
  ask.KeptFile = folder.path() / "Replays" / "Board" / "replay.vxr";
  return ask;
}

TEST(WorldGhosts, TheBoardAndTheRecordsRaceComeFromTheRealServer) {
  ServerWithALap server;
  TempFolder player;
  TWorldGhosts ghosts(VANTORIX_GAME_DIR);
  EXPECT_FALSE(ghosts.Board(1, 1).has_value());
  ghosts.AskBoard(server.address(), 1, 1);
  ASSERT_TRUE(ghosts.WaitUntilIdle(30));
  const std::optional<std::vector<TBoardTime>> board = ghosts.Board(1, 1);
  ASSERT_TRUE(board.has_value());
  ASSERT_EQ(board->size(), 1u);
  const TBoardTime& record = board->front();
  EXPECT_EQ(record.Name, "Ann");
  EXPECT_EQ(record.RaceHundredths, oneLapReplay().Result.RaceTime);
  EXPECT_EQ(record.BestLapHundredths, oneLapReplay().Result.BestLap);
  ASSERT_TRUE(record.ReplayId.has_value());
  EXPECT_FALSE(ghosts.Board(1, 3).has_value()) << "another board was not asked for";

  const TRivalAsk ask = askFor(server.address(), record, player);
  ghosts.AskRival(ask);
  ASSERT_TRUE(ghosts.WaitUntilIdle(60));
  ASSERT_EQ(ghosts.RivalState(), TRivalState::Ready) << ghosts.TakeRefusal().value_or("");
  const std::shared_ptr<const TRivalRace> rival = ghosts.Rival();
  ASSERT_NE(rival, nullptr);
  EXPECT_EQ(rival->Name, "Ann");
  EXPECT_EQ(rival->Picture.rfind("car", 0), 0u) << rival->Picture;
  EXPECT_EQ(rival->RaceHundredths, record.RaceHundredths);
  EXPECT_EQ(rival->Poses.size(), oneLapReplay().Frames);
  ASSERT_FALSE(rival->Crossings.empty());
  EXPECT_TRUE(rival->Crossings.back().Finished);
  EXPECT_EQ(rival->Crossings.back().RaceHundredths, record.RaceHundredths);
  // The download is kept by its id, byte for byte.
  EXPECT_EQ(platform::readTextFile(ask.KeptFile), bytesOf(oneLapReplay()));

  // Kept, it needs no server: a game that cannot reach one still races it.
  TWorldGhosts offline(VANTORIX_GAME_DIR);
  TRivalAsk keptOnly = ask;
  keptOnly.Server = "127.0.0.1:1";
  offline.AskRival(keptOnly);
  ASSERT_TRUE(offline.WaitUntilIdle(60));
  EXPECT_EQ(offline.RivalState(), TRivalState::Ready);
}

TEST(WorldGhosts, WithoutAServerThereIsNoBoardAndNothingWaits) {
  TWorldGhosts ghosts(VANTORIX_GAME_DIR);
  ghosts.AskBoard("127.0.0.1:1", 1, 3);
  EXPECT_TRUE(ghosts.BoardPending(1, 3));
  ASSERT_TRUE(ghosts.WaitUntilIdle(10));
  EXPECT_FALSE(ghosts.BoardPending(1, 3));
  EXPECT_FALSE(ghosts.Board(1, 3).has_value());
}

TEST(WorldGhosts, AnAlteredReplayIsRefusedWithTheMessage) {
  const TReplay& lap = oneLapReplay();
  TReplay claimsFaster = lap;
  claimsFaster.Result.RaceTime -= 50;
  TReplay otherKeys = lap;
  // From the middle of the lap on, nothing is held: the car rolls out.
  otherKeys.Records.push_back({lap.Frames / 2, TReplayRecordKind::Keys, 0});
  std::stable_sort(
      otherKeys.Records.begin(), otherKeys.Records.end(),
      [](const TReplayRecord& a, const TReplayRecord& b) { return a.Frame < b.Frame; });
  std::erase_if(otherKeys.Records, [&](const TReplayRecord& r) {
    return r.Kind == TReplayRecordKind::Keys && r.Frame > lap.Frames / 2;
  });
  const std::string whole = bytesOf(lap);
  const struct {
    const char* what;
    std::string served;
    std::int32_t boardTimeChange;
    std::string reason;
  } cases[] = {
      {"a faster result written in", bytesOf(claimsFaster), -50,
       "does not run again to the result it claims"},
      {"the keys changed, the result kept", bytesOf(otherKeys), 0, "does not run again"},
      {"cut short", whole.substr(0, whole.size() - 9), 0, "its replay was refused."},
      {"a time the board does not give", whole, 1, "the time the board gives it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder player;
    ScriptedHttpServer server({ScriptedHttpServer::ok(c.served)});
    TBoardTime time{1, "Ann", lap.Result.RaceTime + c.boardTimeChange, lap.Result.BestLap, 7};
    TWorldGhosts ghosts(VANTORIX_GAME_DIR);
    const TRivalAsk ask = askFor(server.address(), time, player);
    ghosts.AskRival(ask);
    ASSERT_TRUE(ghosts.WaitUntilIdle(60));
    EXPECT_EQ(server.requestLines(), std::vector<std::string>{"GET /replays/7 HTTP/1.1"});
    EXPECT_EQ(ghosts.RivalState(), TRivalState::Refused);
    EXPECT_EQ(ghosts.Rival(), nullptr);
    const std::optional<std::string> message = ghosts.TakeRefusal();
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->rfind("The ghost of Ann is not raced: ", 0), 0u) << *message;
    EXPECT_NE(message->find(c.reason), std::string::npos) << *message;
    EXPECT_FALSE(ghosts.TakeRefusal().has_value()) << "the message is given once";
    EXPECT_FALSE(std::filesystem::exists(ask.KeptFile)) << "a refused download is not kept";
  }
}

TEST(WorldGhosts, AnAlteredKeptCopyIsRefusedAndDropped) {
  const TReplay& lap = oneLapReplay();
  TempFolder player;
  const TBoardTime time{1, "Ann", lap.Result.RaceTime, lap.Result.BestLap, 7};
  // Nothing answers: only the kept copy can be raced.
  const TRivalAsk ask = askFor("127.0.0.1:1", time, player);
  std::filesystem::create_directories(ask.KeptFile.parent_path());
  TReplay altered = lap;
  altered.Result.RaceTime -= 1;
  altered.Result.BestLap = altered.Result.RaceTime;
  platform::writeFileAtomically(ask.KeptFile, bytesOf(altered));

  TWorldGhosts ghosts(VANTORIX_GAME_DIR);
  ghosts.AskRival(ask);
  ASSERT_TRUE(ghosts.WaitUntilIdle(60));
  EXPECT_EQ(ghosts.RivalState(), TRivalState::Refused);
  const std::optional<std::string> message = ghosts.TakeRefusal();
  ASSERT_TRUE(message.has_value());
  EXPECT_NE(message->find("its kept copy was refused"), std::string::npos) << *message;
  EXPECT_FALSE(std::filesystem::exists(ask.KeptFile));
}

TEST(WorldGhosts, TheChoiceOfTrackShowsARefusalInTheMessagePanel) {
  const TReplay& lap = oneLapReplay();
  TReplay altered = lap;
  altered.Result.RaceTime -= 100;
  const std::string board =
      "{\"track\":1,\"laps\":1,\"times\":[{\"rank\":1,\"name\":\"Ann\","
      "\"race_hundredths\":" +
      std::to_string(altered.Result.RaceTime) + ",\"best_lap_hundredths\":1,\"replay_id\":7}]}";
  ScriptedHttpServer server(
      {ScriptedHttpServer::ok(board), ScriptedHttpServer::ok(bytesOf(altered))});
  HeadlessGame game;
  TForm1& form = chooseTheRecord(game, server.address());
  for (int i = 0; i < 600 && game.application().Messages().Shown().empty(); ++i) {
    game.frame();
    form.WorldGhosts().WaitUntilIdle(1);
  }
  ASSERT_EQ(game.application().Messages().Shown().size(), 1u);
  const std::string& shown = game.application().Messages().Shown().front();
  EXPECT_NE(shown.find("The ghost of Ann is not raced"), std::string::npos) << shown;
  EXPECT_NE(shown.find("does not run again to the result it claims"), std::string::npos) << shown;
  EXPECT_EQ(static_cast<TTrackBoards&>(form).Record(0)->Name, "Ann");
  EXPECT_EQ(static_cast<TRaceHost&>(form).RivalGhost(), nullptr);
}

// The race with the world record's ghost: the choice of track shows the
// record once the board came, the rival joins the race with its name, and
// the finish shows the race time's and best lap's differences to it.
TEST(WorldGhosts, TheRecordIsShownAndRacedWithItsSplitTimes) {
  ServerWithALap server;
  HeadlessGame game;
  TForm1& form = chooseTheRecord(game, server.address());
  TTrackBoards& boards = form;
  TRaceHost& host = form;
  for (int i = 0; i < 600 && host.RivalGhost() == nullptr; ++i) {
    game.frame();
    form.WorldGhosts().WaitUntilIdle(1);
  }
  ASSERT_TRUE(boards.Record(0).has_value());
  EXPECT_EQ(boards.Record(0)->Name, "Ann");
  EXPECT_EQ(boards.Record(0)->RaceHundredths, oneLapReplay().Result.RaceTime);
  ASSERT_NE(host.RivalGhost(), nullptr) << boards.GhostNote(0);
  EXPECT_EQ(boards.GhostNote(0),
            "Ann " + FormatRaceTime(raceTimeOf(oneLapReplay().Result.RaceTime)));
  EXPECT_TRUE(game.application().Messages().Shown().empty());

  game.openRace(0, 0, [](TTrackInfo& track) { track.Laps = 1; });
  TRaceScreen& screen = form.RaceScreen();
  ASSERT_NE(screen.Ghosts().Rival(), nullptr);
  EXPECT_EQ(screen.Ghosts().Rival()->Name, "Ann");
  int splitsSeen = 0;
  int before = 0;
  raceToTheFinish(form, [&] {
    // A new split time starts its three seconds again.
    splitsSeen += screen.Ghosts().SplitFrames() > before ? 1 : 0;
    before = screen.Ghosts().SplitFrames();
  });
  EXPECT_GE(splitsSeen, 3) << "the line from the grid, the checkpoints, the finish";
  const std::vector<TSplitLine>& finish = screen.Ghosts().Splits();
  ASSERT_EQ(finish.size(), 2u);
  EXPECT_EQ(finish[0].Label, "Race ");
  EXPECT_EQ(finish[0].Split.Text,
            splitOf(form.Race.Recording().Result.RaceTime, oneLapReplay().Result.RaceTime).Text);
  EXPECT_EQ(finish[1].Label, "Best lap ");
}

// With the player's best lap kept, the player's best races beside its lap's
// ghost with the split times against it; no ghost chosen races as a race
// without any: no ghost, no split time.
TEST(WorldGhosts, YourBestRacesItsLapAndSplitsAndNoneRacesWithout) {
  for (const TGhostChoice choice : {TGhostChoice::YourBest, TGhostChoice::None}) {
    SCOPED_TRACE(std::string(ghostChoiceName(choice)));
    HeadlessGame game;
    game.start();
    TForm1& form = game.form();
    std::filesystem::create_directories(form.PlayerPath("Replays"));
    platform::writeFileAtomically(form.PlayerPath(bestReplayName(0)), bytesOf(oneLapReplay()));
    form.GhostChoice = choice;
    game.openRace(0, 0, [](TTrackInfo& track) { track.Laps = 1; });
    TRaceScreen& screen = form.RaceScreen();
    bool splitSeen = false;
    raceToTheFinish(form, [&] { splitSeen = splitSeen || screen.Ghosts().SplitFrames() > 0; });
    const bool yours = choice == TGhostChoice::YourBest;
    EXPECT_EQ(screen.Ghost().has_value(), yours);
    EXPECT_EQ(splitSeen, yours);
    EXPECT_EQ(screen.Ghosts().Rival(), nullptr);
  }
}

}  // namespace
