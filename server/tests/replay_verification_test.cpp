// POST /replays: the server runs the player's race again with the game's own
// race code and stores the times of its own run, never the ones claimed;
// the per-track boards show them, and their replays are served as they were
// sent. Refusals store nothing, and a flood of replays is turned away at
// once while the server keeps answering.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cars/autopilot.h"
#include "leaderboard_page.h"
#include "online/installation_key.h"
#include "online/replay_submission.h"
#include "race/race_frame.h"
#include "race/replay_file.h"
#include "test_databases.h"
#include "test_support.h"
#include "world/race_session.h"
#include "world/race_world.h"
#include "world/replay_run.h"

namespace scoreserver {
namespace {

using testing::Engine;
using testing::InProcessServer;
using testing::TempFolder;
using testing::TestDatabase;

const TReplayRunner& runner() {
  static const TReplayRunner shared(VANTORIX_GAME_DIR);
  return shared;
}

// One lap of the first track, the autopilot at the keys from `lateFrames`
// after the start signal on, as the replay tool records it.
TReplay recordedStartingLate(std::uint32_t lateFrames) {
  std::optional<TAutopilot> pilot;
  return runner().record(
      0, 0, 777,
      [&pilot, lateFrames](TRaceWorld& world) {
        if (world.RaceFrame < StartSignalFrame + lateFrames)
          return world.InputLeft();
        if (!pilot)
          pilot.emplace(world);
        return pilot->Step();
      },
      MostReplayFrames, 1);
}

// One lap of the first track with the autopilot at the keys all along, the
// opponents at `difficulty`, under `rules`.
TReplay recordedAt(TDifficulty difficulty, TRaceRules rules = NewestRaceRules) {
  std::optional<TAutopilot> pilot;
  return runner().record(
      0, 0, 777,
      [&pilot](TRaceWorld& world) {
        if (!pilot)
          pilot.emplace(world);
        return pilot->Step();
      },
      MostReplayFrames, 1, difficulty, rules);
}

// The race above with the autopilot at the keys all along, recorded once.
const TReplay& recorded() {
  static const TReplay replay = recordedStartingLate(0);
  return replay;
}

std::string bytesOf(const TReplay& replay) {
  const std::vector<std::uint8_t> bytes = writeReplay(replay);
  return std::string(bytes.begin(), bytes.end());
}

// The recorded race with the keys of one record changed, so that the player
// is not over the line when the replay ends.
TReplay withOneKeyChangedSoThePlayerDoesNotFinish() {
  const TReplay& original = recorded();
  for (std::size_t i = original.Records.size(); i-- > 0;) {
    if (original.Records[i].Kind != TReplayRecordKind::Keys)
      continue;
    TReplay changed = original;
    changed.Records[i].Value = replay_keys::Down;
    const TReplayRun run = runner().run(changed);
    const auto* race = std::get_if<TVerifiedRace>(&run);
    if (race != nullptr && !race->Finished)
      return changed;
  }
  ADD_FAILURE() << "no single key change keeps the player from finishing";
  return original;
}

// An installation as the game keeps it: its key file in a folder of its own.
class Installation {
 public:
  Installation() : key_(TInstallationKey::loadOrCreate(folder_.path() / "Installation.key")) {
    if (!key_)
      throw std::runtime_error("no installation key");
  }
  const TInstallationKey& key() const { return *key_; }

 private:
  TempFolder folder_;
  std::optional<TInstallationKey> key_;
};

// The game's own address for the upload, without "http://host:port".
std::string targetOf(const std::string& url) {
  return url.substr(url.find('/', std::string("http://").size()));
}

struct Answer {
  int status = -1;
  std::string body;
  std::string retryAfter;
};

Answer post(int port, const std::string& target, const std::string& body) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(5, 0);
  client.set_read_timeout(30, 0);
  const auto answer = client.Post(target, body, "application/octet-stream");
  if (!answer)
    return {};
  return {answer->status, answer->body, answer->get_header_value("Retry-After")};
}

Answer get(int port, const std::string& target) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(5, 0);
  client.set_read_timeout(10, 0);
  const auto answer = client.Get(target);
  return answer ? Answer{answer->status, answer->body, ""} : Answer{};
}

// The number after `key` in a JSON text; -1 when it is not there.
std::int64_t numberAfter(const std::string& json, const std::string& key) {
  const std::size_t at = json.find("\"" + key + "\":");
  if (at == std::string::npos)
    return -1;
  const std::size_t start = at + key.size() + 3;
  if (start >= json.size() || json[start] < '0' || json[start] > '9')
    return -1;
  return std::stoll(json.substr(start));
}

class ReplayVerification : public ::testing::TestWithParam<Engine> {
 protected:
  // These send more replays from the loopback than a minute allows one
  // address; the limit has a test of its own.
  ReplayVerification() { server.server().verifyReplays(VANTORIX_GAME_DIR, unlimited()); }

  static VerifierLimits unlimited() {
    VerifierLimits limits;
    limits.perAddressPerMinute = 0;
    return limits;
  }

  Answer send(const std::string& name, const std::string& bytes, const Installation& from) {
    return post(server.port(), targetOf(replayUploadUrl(server.address(), name, bytes, from.key())),
                bytes);
  }

  TestDatabase database{GetParam()};
  InProcessServer server{database.location()};
  Installation ann;
};

TEST_P(ReplayVerification, AFinishedRaceIsStoredWithTheTimesOfTheServersOwnRun) {
  ASSERT_TRUE(recorded().Result.Finished);
  const std::uint32_t raceTime = recorded().Result.RaceTime;
  const std::uint32_t bestLap = recorded().Result.BestLap;

  const Answer honest = send("Ann & <b>", bytesOf(recorded()), ann);
  ASSERT_EQ(honest.status, 200) << honest.body;
  EXPECT_NE(honest.body.find("\"race_hundredths\":" + std::to_string(raceTime) + ","),
            std::string::npos)
      << honest.body;
  EXPECT_NE(honest.body.find("\"as_claimed\":true"), std::string::npos) << honest.body;

  // A claimed time a second faster changes nothing: the server's run says.
  TReplay forged = recorded();
  forged.Result.RaceTime = raceTime - 100;
  forged.Result.BestLap = bestLap - 100;
  const Answer claimed = send("Ann & <b>", bytesOf(forged), ann);
  ASSERT_EQ(claimed.status, 200) << claimed.body;
  EXPECT_NE(claimed.body.find("\"race_hundredths\":" + std::to_string(raceTime) + ","),
            std::string::npos)
      << claimed.body;
  EXPECT_NE(claimed.body.find("\"as_claimed\":false"), std::string::npos) << claimed.body;

  const std::vector<TrackBoard> boards = server.store().trackBoards(10);
  ASSERT_EQ(boards.size(), 1u);
  EXPECT_EQ(boards[0].track, 1);
  EXPECT_EQ(boards[0].laps, 1);
  ASSERT_EQ(boards[0].entries.size(), 1u);
  EXPECT_EQ(boards[0].entries[0].name, "Ann & <b>");
  EXPECT_EQ(boards[0].entries[0].raceTime, static_cast<std::int32_t>(raceTime));
  EXPECT_EQ(boards[0].entries[0].bestLap, static_cast<std::int32_t>(bestLap));

  const Answer json = get(server.port(), "/tracks.json");
  ASSERT_EQ(json.status, 200);
  EXPECT_NE(json.body.find("{\"rank\":1,\"name\":\"Ann \\u0026 \\u003cb\\u003e\",\"race_time\":"),
            std::string::npos)
      << json.body;
  EXPECT_NE(json.body.find("\"race_hundredths\":" + std::to_string(raceTime) + ","),
            std::string::npos);
  const Answer page = get(server.port(), "/");
  ASSERT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("<td class=\"name\">Ann &amp; &lt;b&gt;</td><td class=\"score\">" +
                           raceTimeText(static_cast<std::int32_t>(raceTime)) + "</td>"),
            std::string::npos)
      << page.body;
}

TEST_P(ReplayVerification, RefusedReplaysSayWhyAndStoreNothing) {
  const std::string honest = bytesOf(recorded());
  TReplay otherTrack = recorded();
  otherTrack.TrackHash ^= 1;
  std::mt19937 random(5);
  std::string noise(2000, '\0');
  for (char& c : noise)
    c = static_cast<char>(random());
  const Installation bob;

  struct Case {
    const char* what;
    std::string bytes;
    int status;
    const char* reason;
  };
  const Case cases[] = {
      {"one key changed: the player does not finish",
       bytesOf(withOneKeyChangedSoThePlayerDoesNotFinish()), 422, "did not finish"},
      {"another track hash", bytesOf(otherTrack), 400, "another version of the track"},
      {"a truncated file", honest.substr(0, honest.size() / 2), 400, "not a replay"},
      {"random bytes", noise, 400, "not a replay"},
      {"no body", "", 400, "not a replay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Answer answer = send("Ann", c.bytes, ann);
    EXPECT_EQ(answer.status, c.status) << answer.body;
    EXPECT_NE(answer.body.find(c.reason), std::string::npos) << answer.body;
  }

  // Unsigned, or signed over other bytes than the ones sent.
  const Answer unsigned_ = post(server.port(), "/replays?name=Ann", honest);
  EXPECT_EQ(unsigned_.status, 403) << unsigned_.body;
  const std::string url = replayUploadUrl(server.address(), "Ann", bytesOf(otherTrack), ann.key());
  const Answer resigned = post(server.port(), targetOf(url), honest);
  EXPECT_EQ(resigned.status, 403) << resigned.body;
  EXPECT_NE(resigned.body.find("signature"), std::string::npos) << resigned.body;

  EXPECT_TRUE(server.store().trackBoards(10).empty());
}

// A race on Easy or Hard is run again at its own difficulty, and the
// refusal says what that run found; the boards hold times raced on Normal
// alone, so nothing is stored, and the page says so.
TEST_P(ReplayVerification, ARaceOnEasyOrHardIsRunAtItsDifficultyAndRefused) {
  for (const TDifficulty difficulty : {TDifficulty::Easy, TDifficulty::Hard}) {
    SCOPED_TRACE(std::string(difficultyName(difficulty)));
    const TReplay race = recordedAt(difficulty);
    ASSERT_TRUE(race.Result.Finished);
    const Answer answer = send("Ann", bytesOf(race), ann);
    EXPECT_EQ(answer.status, 422) << answer.body;
    EXPECT_EQ(answer.body, "the race was raced on " + std::string(difficultyName(difficulty)) +
                               " (the server's run of it finished in " +
                               FormatRaceTime(raceTimeOf(race.Result.RaceTime)) +
                               "): the boards hold times raced on Normal only, nothing was "
                               "stored\n");
  }
  EXPECT_TRUE(server.store().trackBoards(10).empty());
  const Answer page = get(server.port(), "/");
  ASSERT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("Every time here was raced against the opponents on Normal"),
            std::string::npos)
      << page.body;
}

// Friends racing on one machine are not put on a board, however sound their
// replay: it is refused before it is run.
TEST_P(ReplayVerification, ARaceOfSeveralPlayersIsRefused) {
  TRaceStart start{0, 0, CarModels, 1};
  start.OtherPlayerCars = {1};
  std::vector<std::unique_ptr<TAutopilot>> pilots;
  const TReplay race = runner().record(start, 777, [&pilots](TRaceWorld& world) {
    if (pilots.empty()) {
      pilots.push_back(std::make_unique<TAutopilot>(world, 0));
      pilots.push_back(std::make_unique<TAutopilot>(world, 1));
    }
    TPlayersInput inputs{};
    inputs[0] = pilots[0]->Step();
    inputs[1] = pilots[1]->Step();
    return inputs;
  });
  ASSERT_TRUE(race.Result.Finished);
  const Answer answer = send("Ann", bytesOf(race), ann);
  EXPECT_EQ(answer.status, 422) << answer.body;
  EXPECT_EQ(answer.body,
            "the race was raced by 2 players on one machine: the boards hold races of one player "
            "only, nothing was stored\n");
  EXPECT_TRUE(server.store().trackBoards(10).empty());
}

// Replays stored before the finished opponents pulled over were raced under
// the first rules: they are run under those and stored as they were raced.
TEST_P(ReplayVerification, ARaceOfTheFirstRulesIsRunUnderThemAndStored) {
  const TReplay race = recordedAt(TDifficulty::Normal, TRaceRules::Race1);
  ASSERT_EQ(race.RulesVersion, "vantorix-race-1");
  ASSERT_TRUE(race.Result.Finished);
  const Answer answer = send("Ann", bytesOf(race), ann);
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_NE(answer.body.find("\"race_hundredths\":" + std::to_string(race.Result.RaceTime) + ","),
            std::string::npos)
      << answer.body;
  EXPECT_NE(answer.body.find("\"as_claimed\":true"), std::string::npos) << answer.body;
  const std::vector<TrackBoard> boards = server.store().trackBoards(10);
  ASSERT_EQ(boards.size(), 1u);
  ASSERT_EQ(boards[0].entries.size(), 1u);
  EXPECT_EQ(boards[0].entries[0].raceTime, static_cast<std::int32_t>(race.Result.RaceTime));
}

TEST_P(ReplayVerification, ANameBelongsToTheKeyThatFirstClaimedIt) {
  const Installation bob;
  ASSERT_EQ(send("Ann", bytesOf(recorded()), ann).status, 200);
  const Answer taken = send("Ann", bytesOf(recorded()), bob);
  EXPECT_EQ(taken.status, 403) << taken.body;
  EXPECT_NE(taken.body.find("another installation"), std::string::npos) << taken.body;
  // The composed and the decomposed spelling are one name.
  EXPECT_EQ(send("Ren\u00e9", bytesOf(recorded()), ann).status, 200);
  EXPECT_EQ(send("Rene\u0301", bytesOf(recorded()), bob).status, 403);

  const std::vector<TrackBoard> boards = server.store().trackBoards(10);
  ASSERT_EQ(boards.size(), 1u);
  ASSERT_EQ(boards[0].entries.size(), 2u);
}

TEST_P(ReplayVerification, AVerifiedRaceIsListedAndItsReplayServedAsItWasSent) {
  const std::string bytes = bytesOf(recorded());
  ASSERT_EQ(send("Ann", bytes, ann).status, 200);

  const Answer list = get(server.port(), "/tracks/1/replays?laps=1");
  ASSERT_EQ(list.status, 200) << list.body;
  const std::string bestLap = std::to_string(recorded().Result.BestLap);
  EXPECT_EQ(list.body.find("{\"track\":1,\"name\":"), 0U) << list.body;
  EXPECT_NE(list.body.find("\"laps\":1,\"times\":[{\"rank\":1,\"name\":\"Ann\",\"race_time\":"),
            std::string::npos)
      << list.body;
  EXPECT_EQ(numberAfter(list.body, "race_hundredths"), recorded().Result.RaceTime) << list.body;
  // One lap: the lap is the best lap.
  EXPECT_NE(list.body.find("\"best_lap_hundredths\":" + bestLap + ",\"lap_hundredths\":[" +
                           bestLap + "]"),
            std::string::npos)
      << list.body;
  const std::int64_t id = numberAfter(list.body, "replay_id");
  ASSERT_GT(id, 0) << list.body;
  EXPECT_NE(list.body.find("\"replay\":\"/replays/" + std::to_string(id) + "\""),
            std::string::npos);
  EXPECT_TRUE(get(server.port(), "/tracks/1/replays?laps=3").body.find("\"times\":[]") !=
              std::string::npos);

  // The bytes as they were sent, kept by caches and checked by tag.
  httplib::Client client("127.0.0.1", server.port());
  const std::string path = "/replays/" + std::to_string(id);
  const auto replay = client.Get(path);
  ASSERT_TRUE(replay);
  EXPECT_EQ(replay->status, 200);
  EXPECT_EQ(replay->body, bytes);
  EXPECT_EQ(replay->get_header_value("Content-Type"), "application/octet-stream");
  EXPECT_NE(replay->get_header_value("Cache-Control").find("max-age"), std::string::npos);
  const std::string tag = replay->get_header_value("ETag");
  ASSERT_FALSE(tag.empty());
  const auto unchanged = client.Get(path, {{"If-None-Match", tag}});
  ASSERT_TRUE(unchanged);
  EXPECT_EQ(unchanged->status, 304);
  EXPECT_TRUE(unchanged->body.empty());
  const auto other = client.Get(path, {{"If-None-Match", "\"0000000000000000\""}});
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 200);
  EXPECT_EQ(other->body, bytes);

  // The board page links the time to it, and the JSON of the boards names it.
  EXPECT_NE(get(server.port(), "/").body.find("<a href=\"replays/" + std::to_string(id) + "\""),
            std::string::npos);
  EXPECT_EQ(numberAfter(get(server.port(), "/tracks.json").body, "replay_id"), id);
}

TEST_P(ReplayVerification, ABetterRaceReplacesTheReplayOfTheRaceItBeat) {
  // The same race with the autopilot starting late: another time, whichever
  // way the traffic makes it.
  const TReplay late = recordedStartingLate(200);
  ASSERT_TRUE(late.Result.Finished);
  ASSERT_NE(late.Result.RaceTime, recorded().Result.RaceTime);
  const bool lateIsSlower = late.Result.RaceTime > recorded().Result.RaceTime;
  const TReplay& slowerRace = lateIsSlower ? late : recorded();
  const TReplay& fasterRace = lateIsSlower ? recorded() : late;

  ASSERT_EQ(send("Ann", bytesOf(slowerRace), ann).status, 200);
  const std::int64_t slower =
      numberAfter(get(server.port(), "/tracks/1/replays?laps=1").body, "replay_id");
  ASSERT_GT(slower, 0);
  const std::string better = bytesOf(fasterRace);
  ASSERT_EQ(send("Ann", better, ann).status, 200);
  // Sent again, the slower race is stored as a time, not as the replay.
  ASSERT_EQ(send("Ann", bytesOf(slowerRace), ann).status, 200);

  const Answer list = get(server.port(), "/tracks/1/replays?laps=1");
  EXPECT_EQ(numberAfter(list.body, "race_hundredths"), fasterRace.Result.RaceTime) << list.body;
  const std::int64_t faster = numberAfter(list.body, "replay_id");
  ASSERT_GT(faster, slower) << list.body;
  EXPECT_EQ(get(server.port(), "/replays/" + std::to_string(faster)).body, better);
  EXPECT_EQ(get(server.port(), "/replays/" + std::to_string(slower)).status, 404);
  EXPECT_EQ(server.store().timeFigures(1).size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(BothEngines, ReplayVerification,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return testing::engineName(info.param); });

TEST(ReplayUploads, ABodyPastTheCapIsRefusedBeforeItIsRead) {
  TempFolder folder;
  InProcessServer server((folder.path() / "scores.db").string());
  server.server().verifyReplays(VANTORIX_GAME_DIR);
  const Answer answer =
      post(server.port(), "/replays?name=Ann", std::string(MostReplayBytes + 1, 'x'));
  EXPECT_EQ(answer.status, 413) << answer.body;
  // Other requests keep their small cap.
  const Answer other = post(server.port(), "/scores.json", std::string(5000, 'x'));
  EXPECT_EQ(other.status, 413) << other.body;
}

TEST(ReplayUploads, AServerWithoutTheGameFolderSaysItDoesNotVerify) {
  TempFolder folder;
  InProcessServer server((folder.path() / "scores.db").string());
  const Installation ann;
  const std::string bytes = bytesOf(recorded());
  const Answer answer = post(
      server.port(), targetOf(replayUploadUrl(server.address(), "Ann", bytes, ann.key())), bytes);
  EXPECT_EQ(answer.status, 501) << answer.body;
}

// A flood from the loopback: with one worker and one place in the queue,
// most replays are turned away at once with 503 and a Retry-After, every
// request is answered, and the board stays quick to read meanwhile.
TEST(ReplayUploads, AFloodIsTurnedAwayAndTheServerKeepsAnswering) {
  TempFolder folder;
  InProcessServer server((folder.path() / "scores.db").string());
  VerifierLimits limits;
  limits.queueLength = 1;
  limits.workers = 1;
  limits.perAddressPerMinute = 0;
  server.server().verifyReplays(VANTORIX_GAME_DIR, limits);
  const Installation ann;
  const std::string bytes = bytesOf(recorded());
  const std::string target = targetOf(replayUploadUrl(server.address(), "Ann", bytes, ann.key()));

  constexpr int Uploads = 24;
  std::vector<Answer> answers(Uploads);
  std::atomic<bool> flooding{true};
  std::vector<std::thread> senders;
  for (int i = 0; i < Uploads; ++i)
    senders.emplace_back(
        [&, i] { answers[static_cast<std::size_t>(i)] = post(server.port(), target, bytes); });
  int boardsRead = 0;
  std::thread reader([&] {
    while (flooding) {
      const Answer board = get(server.port(), "/health");
      EXPECT_EQ(board.status, 200);
      ++boardsRead;
    }
  });
  for (std::thread& sender : senders)
    sender.join();
  flooding = false;
  reader.join();

  int verified = 0;
  int turnedAway = 0;
  for (const Answer& answer : answers) {
    if (answer.status == 200)
      ++verified;
    if (answer.status == 503) {
      ++turnedAway;
      EXPECT_FALSE(answer.retryAfter.empty());
    }
  }
  EXPECT_EQ(verified + turnedAway, Uploads);
  EXPECT_GE(verified, 1);
  EXPECT_GE(turnedAway, 1);
  EXPECT_GE(boardsRead, 1);
}

// One address gets its minute's worth of replays, then 429 with the reason
// and when to come back, before anything of the upload is looked at: a
// forged one counts as much as an honest one, and nothing more is stored.
TEST(ReplayUploads, OneAddressGetsSoManyAMinuteThen429) {
  TempFolder folder;
  InProcessServer server((folder.path() / "scores.db").string());
  VerifierLimits limits;
  limits.perAddressPerMinute = 3;
  server.server().verifyReplays(VANTORIX_GAME_DIR, limits);
  const Installation ann;
  const std::string bytes = bytesOf(recorded());
  const std::string target = targetOf(replayUploadUrl(server.address(), "Ann", bytes, ann.key()));

  EXPECT_EQ(post(server.port(), target, bytes).status, 200);
  EXPECT_EQ(post(server.port(), "/replays?name=Ann", "not a replay").status, 403);
  EXPECT_EQ(post(server.port(), target, bytes).status, 200);
  for (const std::string& body : {bytes, std::string("not a replay")}) {
    const Answer refused = post(server.port(), target, body);
    EXPECT_EQ(refused.status, 429) << refused.body;
    EXPECT_NE(refused.body.find("too many replays from this address"), std::string::npos)
        << refused.body;
    // A minute's three come back one every twenty seconds.
    const int retry = refused.retryAfter.empty() ? 0 : std::stoi(refused.retryAfter);
    EXPECT_GE(retry, 1);
    EXPECT_LE(retry, 20);
  }
  // Other requests from the address are not counted against it.
  EXPECT_EQ(get(server.port(), "/tracks.json").status, 200);
  const std::vector<TrackBoard> boards = server.store().trackBoards(10);
  ASSERT_EQ(boards.size(), 1u);
  EXPECT_EQ(boards[0].entries.size(), 1u);
}

}  // namespace
}  // namespace scoreserver
