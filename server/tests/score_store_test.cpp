#include "score_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>

#include "postgres_score_store.h"
#include "sqlite_score_store.h"
#include "test_databases.h"
#include "test_support.h"

namespace scoreserver {
namespace {

using testing::DirectConnection;
using testing::Engine;
using testing::TempFolder;
using testing::TestDatabase;

constexpr std::int64_t Lifetime = 600;
constexpr std::int64_t Start = 1'700'000'000;

Submission scoreOf(const std::string& name, std::int32_t score, const std::string& token) {
  Submission submission;
  submission.name = name;
  submission.score = score;
  submission.key.assign(1, '7');
  submission.token = token;
  return submission;
}

// The store's rules, the same on both engines.
class ScoreStoreTest : public ::testing::TestWithParam<Engine> {
 protected:
  TestDatabase database{GetParam()};
  std::unique_ptr<ScoreStore> opened = openScoreStore(database.location(), Lifetime);
  ScoreStore& store = *opened;

  SubmitOutcome submitWithFreshToken(const std::string& name, std::int32_t score, std::int64_t at) {
    return store.submit(scoreOf(name, score, store.issueToken(at).value()), at);
  }
};

TEST_P(ScoreStoreTest, ATokenServesExactlyOneSubmission) {
  const std::string token = store.issueToken(Start).value();
  EXPECT_EQ(token.size(), 32U);
  EXPECT_EQ(store.submit(scoreOf("Ann", 100, token), Start + 1), SubmitOutcome::Stored);
  EXPECT_EQ(store.submit(scoreOf("Ann", 900, token), Start + 2), SubmitOutcome::UsedToken);
  ASSERT_EQ(store.scoreCount(), 1);
  EXPECT_EQ(store.allScores().front().score, 100);
}

TEST_P(ScoreStoreTest, UnknownAndExpiredTokensStoreNothing) {
  EXPECT_EQ(store.submit(scoreOf("Ann", 100, "never-issued"), Start), SubmitOutcome::UnknownToken);
  EXPECT_EQ(store.submit(scoreOf("Ann", 100, ""), Start), SubmitOutcome::UnknownToken);
  const std::string token = store.issueToken(Start).value();
  EXPECT_EQ(store.submit(scoreOf("Ann", 100, token), Start + Lifetime + 1),
            SubmitOutcome::UnknownToken);
  EXPECT_EQ(store.scoreCount(), 0);
}

TEST_P(ScoreStoreTest, ATokenIsGoodToTheEndOfItsLifetime) {
  const std::string token = store.issueToken(Start).value();
  EXPECT_EQ(store.submit(scoreOf("Ann", 100, token), Start + Lifetime), SubmitOutcome::Stored);
}

TEST_P(ScoreStoreTest, TokensAreDistinctAndOldOnesAreForgotten) {
  std::set<std::string> tokens;
  for (int i = 0; i < 50; ++i)
    tokens.insert(store.issueToken(Start).value());
  EXPECT_EQ(tokens.size(), 50U);
  EXPECT_EQ(store.tokenCount(), 50);
  // Issuing after the lifetime drops the 50 old ones, used or not.
  store.issueToken(Start + Lifetime + 1);
  EXPECT_EQ(store.tokenCount(), 1);
}

TEST_P(ScoreStoreTest, NamesAndTextsAreStoredAsTheyCame) {
  // Quotes and SQL in a name are data, never part of a statement.
  const std::string name = "Robert'); DROP TABLE scores;--";
  Submission submission = scoreOf(name, 5, store.issueToken(Start).value());
  submission.extra = "it's \"quoted\"";
  ASSERT_EQ(store.submit(submission, Start), SubmitOutcome::Stored);
  const auto scores = store.allScores();
  ASSERT_EQ(scores.size(), 1U);
  EXPECT_EQ(scores[0].name, name);
  EXPECT_EQ(scores[0].extra, "it's \"quoted\"");
  EXPECT_EQ(scores[0].submittedAt, Start);
}

TEST_P(ScoreStoreTest, TheLeaderboardShowsEachPlayersBestFirst) {
  submitWithFreshToken("Ann", 300, Start);
  submitWithFreshToken("Bob", 500, Start + 1);
  submitWithFreshToken("Ann", 700, Start + 2);
  submitWithFreshToken("Cid", 500, Start + 3);
  submitWithFreshToken("Bob", 200, Start + 4);
  submitWithFreshToken("ann", 50, Start + 5);  // another player: names are exact

  const auto board = store.leaderboard(10);
  ASSERT_EQ(board.size(), 4U);
  const std::pair<std::string, int> expected[] = {
      {"Ann", 700}, {"Bob", 500}, {"Cid", 500}, {"ann", 50}};
  for (std::size_t i = 0; i < board.size(); ++i) {
    EXPECT_EQ(board[i].rank, static_cast<int>(i) + 1);
    EXPECT_EQ(board[i].name, expected[i].first);
    EXPECT_EQ(board[i].score, expected[i].second);
  }
  // Of equal scores the earlier one leads; a player's time is that of the best.
  EXPECT_EQ(board[0].submittedAt, Start + 2);
  EXPECT_EQ(board[1].submittedAt, Start + 1);
  EXPECT_EQ(store.leaderboard(2).size(), 2U);
}

TEST_P(ScoreStoreTest, APlayersEqualScoresCountOnceFromTheFirstTime) {
  submitWithFreshToken("Ann", 400, Start);
  submitWithFreshToken("Ann", 400, Start + 9);
  const auto board = store.leaderboard(10);
  ASSERT_EQ(board.size(), 1U);
  EXPECT_EQ(board[0].submittedAt, Start);
}

VerifiedTime verifiedOf(const std::string& name, const std::string& owner, std::int32_t track,
                        std::int32_t laps, std::int32_t raceTime, std::int32_t bestLap) {
  return {name, owner, track, laps, 1, raceTime, bestLap};
}

TEST_P(ScoreStoreTest, EachTrackBoardShowsEachPlayersFastestVerifiedRace) {
  const VerifiedTime times[] = {
      verifiedOf("Ann", "ka", 1, 3, 9000, 2900),  verifiedOf("Bob", "kb", 1, 3, 8500, 2700),
      verifiedOf("Ann", "ka", 1, 3, 8800, 2950),   // Ann's best race, with its own best lap
      verifiedOf("Cid", "kc", 1, 3, 8500, 2600),   // as fast as Bob, but later
      verifiedOf("Ann", "ka", 1, 3, 8800, 2000),   // equal to her best: the first one stays
      verifiedOf("Ann", "ka", 1, 5, 15000, 2800),  // other laps: another board
      verifiedOf("Bob", "kb", 4, 3, 7000, 2200),
  };
  std::int64_t at = Start;
  for (const VerifiedTime& time : times)
    ASSERT_EQ(store.storeVerified(time, at++), SubmitOutcome::Stored);

  const std::vector<TrackBoard> boards = store.trackBoards(10);
  ASSERT_EQ(boards.size(), 3U);
  EXPECT_EQ(std::make_pair(boards[0].track, boards[0].laps), std::make_pair(1, 3));
  EXPECT_EQ(std::make_pair(boards[1].track, boards[1].laps), std::make_pair(1, 5));
  EXPECT_EQ(std::make_pair(boards[2].track, boards[2].laps), std::make_pair(4, 3));
  const auto& first = boards[0].entries;
  ASSERT_EQ(first.size(), 3U);
  const std::tuple<std::string, int, int, std::int64_t> expected[] = {
      {"Bob", 8500, 2700, Start + 1},
      {"Cid", 8500, 2600, Start + 3},
      {"Ann", 8800, 2950, Start + 2}};
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].rank, static_cast<int>(i) + 1);
    EXPECT_EQ(
        std::make_tuple(first[i].name, first[i].raceTime, first[i].bestLap, first[i].submittedAt),
        expected[i]);
  }
  EXPECT_EQ(store.trackBoards(2)[0].entries.size(), 2U);
  EXPECT_EQ(store.trackBoards(10)[2].entries[0].name, "Bob");
}

TEST_P(ScoreStoreTest, AVerifiedTimeClaimsItsNameAndIsRemovedWithIt) {
  ASSERT_EQ(store.storeVerified(verifiedOf("Ann", "ka", 1, 3, 9000, 2900), Start),
            SubmitOutcome::Stored);
  EXPECT_EQ(store.storeVerified(verifiedOf("Ann", "kb", 1, 3, 100, 50), Start + 1),
            SubmitOutcome::NameTaken);
  // A score under the name now needs Ann's key too.
  Submission unsigned_ = scoreOf("Ann", 100, store.issueToken(Start).value());
  EXPECT_EQ(store.submit(unsigned_, Start + 2), SubmitOutcome::NameTaken);
  ASSERT_EQ(store.trackBoards(10).size(), 1U);
  EXPECT_EQ(store.trackBoards(10)[0].entries[0].raceTime, 9000);

  store.removeName("Ann");
  EXPECT_TRUE(store.trackBoards(10).empty());
  EXPECT_EQ(store.storeVerified(verifiedOf("Ann", "kb", 1, 3, 9100, 2900), Start + 3),
            SubmitOutcome::Stored);
}

VerifiedTime withReplay(VerifiedTime time, std::string bytes,
                        std::vector<std::int32_t> lapTimes = {}, InputFigures figures = {}) {
  time.replay = std::move(bytes);
  time.lapTimes = std::move(lapTimes);
  time.figures = figures;
  return time;
}

// Replay bytes of any value, the zero byte and bytes that are not UTF-8
// among them, so that nothing treats them as text.
std::string replayBytes(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>(static_cast<unsigned char>(seed) * 31 + i * 7);
  bytes[0] = '\0';
  return bytes;
}

const TrackBoardEntry* entryOf(const TrackBoard& board, const std::string& name) {
  for (const TrackBoardEntry& entry : board.entries) {
    if (entry.name == name)
      return &entry;
  }
  return nullptr;
}

TEST_P(ScoreStoreTest, ANamesBestKeepsItsReplayUntilABetterTimeReplacesIt) {
  const std::string first = replayBytes(700, 'a');
  const InputFigures figures{5400, 321, 4, 12, 2};
  ASSERT_EQ(store.storeVerified(withReplay(verifiedOf("Ann", "ka", 1, 3, 9000, 2900), first,
                                           {3100, 2900, 3000}, figures),
                                Start),
            SubmitOutcome::Stored);
  ASSERT_EQ(
      store.storeVerified(
          withReplay(verifiedOf("Bob", "kb", 1, 3, 9900, 3200), replayBytes(300, 'b')), Start + 1),
      SubmitOutcome::Stored);
  const TrackBoard board = store.trackBoard(1, 3, 10);
  ASSERT_EQ(board.entries.size(), 2U);
  const TrackBoardEntry ann = board.entries[0];
  EXPECT_EQ(std::make_tuple(ann.rank, ann.name, ann.raceTime, ann.replayKept),
            std::make_tuple(1, std::string("Ann"), 9000, true));
  EXPECT_EQ(ann.lapTimes, (std::vector<std::int32_t>{3100, 2900, 3000}));
  EXPECT_EQ(store.replay(ann.timeId), first);
  const std::vector<TimeFigures> stored = store.timeFigures(1);
  ASSERT_EQ(stored.size(), 2U);
  EXPECT_EQ(stored[0].timeId, ann.timeId);
  EXPECT_EQ(stored[0].figures, figures);

  // Slower, and as fast: the best and its replay stay, the new time keeps
  // no replay.
  for (const std::int32_t raceTime : {9500, 9000}) {
    ASSERT_EQ(store.storeVerified(
                  withReplay(verifiedOf("Ann", "ka", 1, 3, raceTime, 2800), replayBytes(500, 'c')),
                  Start + 2),
              SubmitOutcome::Stored);
  }
  EXPECT_EQ(store.trackBoard(1, 3, 10).entries[0].timeId, ann.timeId);
  EXPECT_EQ(store.replay(ann.timeId), first);
  EXPECT_EQ(store.timeFigures(1).size(), 2U);

  // Faster: the new replay is kept, the beaten one and its figures go.
  const std::string better = replayBytes(650, 'd');
  ASSERT_EQ(store.storeVerified(
                withReplay(verifiedOf("Ann", "ka", 1, 3, 8700, 2800), better, {2900, 2900, 2900}),
                Start + 3),
            SubmitOutcome::Stored);
  const TrackBoard after = store.trackBoard(1, 3, 10);
  const TrackBoardEntry* annNow = entryOf(after, "Ann");
  ASSERT_NE(annNow, nullptr);
  EXPECT_NE(annNow->timeId, ann.timeId);
  EXPECT_EQ(store.replay(annNow->timeId), better);
  EXPECT_FALSE(store.replay(ann.timeId));
  ASSERT_EQ(store.timeFigures(1).size(), 2U);
  EXPECT_EQ(store.timeFigures(1)[0].timeId, annNow->timeId);
  // Another name's replay and another board are not touched.
  EXPECT_EQ(store.replay(entryOf(after, "Bob")->timeId), replayBytes(300, 'b'));
  EXPECT_TRUE(store.trackBoard(1, 5, 10).entries.empty());
  EXPECT_TRUE(store.trackBoard(2, 3, 10).entries.empty());
}

TEST_P(ScoreStoreTest, ReplaysPastTheBudgetGoFromTheLowestPlacedTimes) {
  StoreLimits limits;
  limits.maxReplayBytes = 1000;
  limits.replayBudgetBytes = 3000;
  TestDatabase budgeted(GetParam());
  const auto opened = openScoreStore(budgeted.location(), Lifetime, limits);
  ScoreStore& store = *opened;
  const auto send = [&](const std::string& name, std::int32_t track, std::int32_t raceTime,
                        std::size_t bytes) {
    ASSERT_EQ(store.storeVerified(withReplay(verifiedOf(name, "k" + name, track, 3, raceTime, 100),
                                             replayBytes(bytes, name[0]), {raceTime}),
                                  Start),
              SubmitOutcome::Stored);
  };
  // 3000 bytes: the budget, not past it.
  send("A", 1, 1000, 600);
  send("B", 1, 2000, 600);
  send("C", 1, 3000, 600);
  send("D", 1, 4000, 600);
  send("Z", 2, 9000, 600);  // the only time, so the record, of its board
  const auto kept = [&](std::int32_t track, const std::string& name) {
    const TrackBoardEntry* entry = entryOf(store.trackBoard(track, 3, 10), name);
    return entry != nullptr && entry->replayKept && store.replay(entry->timeId).has_value();
  };
  for (const char* name : {"A", "B", "C", "D"})
    EXPECT_TRUE(kept(1, name)) << name;
  // 3600 bytes: down to 2700, the two lowest-placed go, the records stay.
  send("E", 1, 2500, 600);
  EXPECT_TRUE(kept(1, "A"));
  EXPECT_TRUE(kept(1, "B"));
  EXPECT_TRUE(kept(1, "E"));
  EXPECT_FALSE(kept(1, "C"));
  EXPECT_FALSE(kept(1, "D"));
  EXPECT_TRUE(kept(2, "Z"));
  // A time whose replay went keeps its place, laps and figures.
  const TrackBoard afterBudget = store.trackBoard(1, 3, 10);
  const TrackBoardEntry* dropped = entryOf(afterBudget, "D");
  ASSERT_NE(dropped, nullptr);
  EXPECT_EQ(dropped->rank, 5);
  EXPECT_EQ(dropped->lapTimes, std::vector<std::int32_t>{4000});
  EXPECT_EQ(store.timeFigures(1).size(), 5U);

  // Over the cap of one replay: the time and its figures, not its bytes.
  send("F", 1, 500, 1001);
  const TrackBoard afterLarge = store.trackBoard(1, 3, 10);
  const TrackBoardEntry* large = entryOf(afterLarge, "F");
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(large->rank, 1);
  EXPECT_FALSE(large->replayKept);
  EXPECT_FALSE(store.replay(large->timeId));
  EXPECT_EQ(large->lapTimes, std::vector<std::int32_t>{500});
  EXPECT_EQ(store.timeFigures(1).size(), 6U);
  EXPECT_TRUE(kept(1, "E"));
}

TEST_P(ScoreStoreTest, RemovingATimeTakesItsReplayAndTheNamesNextBestShows) {
  ASSERT_EQ(
      store.storeVerified(
          withReplay(verifiedOf("Ann", "ka", 1, 3, 9000, 2900), replayBytes(100, 'a')), Start),
      SubmitOutcome::Stored);
  ASSERT_EQ(
      store.storeVerified(
          withReplay(verifiedOf("Ann", "ka", 1, 3, 8000, 2600), replayBytes(100, 'b')), Start + 1),
      SubmitOutcome::Stored);
  ASSERT_EQ(
      store.storeVerified(
          withReplay(verifiedOf("Bob", "kb", 1, 3, 8500, 2700), replayBytes(100, 'c')), Start + 2),
      SubmitOutcome::Stored);
  const std::int64_t best = entryOf(store.trackBoard(1, 3, 10), "Ann")->timeId;
  const std::int64_t bob = entryOf(store.trackBoard(1, 3, 10), "Bob")->timeId;

  const std::optional<RemovedTime> removed = store.removeTime(best);
  ASSERT_TRUE(removed);
  EXPECT_EQ(std::make_tuple(removed->name, removed->track, removed->laps, removed->raceTime,
                            removed->hadReplay),
            std::make_tuple(std::string("Ann"), 1, 3, 8000, true));
  EXPECT_FALSE(store.replay(best));
  EXPECT_FALSE(store.removeTime(best));
  EXPECT_FALSE(store.removeTime(bob + 1000));
  // Ann's slower time is back on the board, without the replay it lost.
  const TrackBoard board = store.trackBoard(1, 3, 10);
  ASSERT_EQ(board.entries.size(), 2U);
  EXPECT_EQ(board.entries[0].name, "Bob");
  EXPECT_EQ(std::make_tuple(board.entries[1].name, board.entries[1].raceTime,
                            board.entries[1].replayKept),
            std::make_tuple(std::string("Ann"), 9000, false));
  // A removed name takes its replays with it.
  store.removeName("Bob");
  EXPECT_FALSE(store.replay(bob));
  EXPECT_TRUE(store.timeFigures(1).empty());
}

TEST_P(ScoreStoreTest, ADatabaseFromBeforeTheReplaysGainsTheirTables) {
  TestDatabase former(GetParam());
  openScoreStore(former.location(), Lifetime)
      ->storeVerified(verifiedOf("Ann", "ka", 1, 3, 9000, 2900), Start);
  former.execute(GetParam() == Engine::Sqlite
                     ? "DROP TABLE replays; DROP TABLE replay_files; PRAGMA user_version = 4"
                     : "DROP TABLE replays; DROP TABLE replay_files;"
                       " UPDATE store_state SET schema_version = 4");
  const auto upgraded = openScoreStore(former.location(), Lifetime);
  const TrackBoard board = upgraded->trackBoard(1, 3, 10);
  ASSERT_EQ(board.entries.size(), 1U);
  EXPECT_FALSE(board.entries[0].replayKept);
  EXPECT_EQ(upgraded->trackBoards(10).size(), 1U);
  const std::string bytes = replayBytes(200, 'x');
  ASSERT_EQ(upgraded->storeVerified(withReplay(verifiedOf("Ann", "ka", 1, 3, 8000, 2600), bytes),
                                    Start + 1),
            SubmitOutcome::Stored);
  const TrackBoardEntry best = upgraded->trackBoard(1, 3, 10).entries[0];
  EXPECT_EQ(best.raceTime, 8000);
  EXPECT_EQ(upgraded->replay(best.timeId), bytes);
}

TEST_P(ScoreStoreTest, ScoresOutliveTheStore) {
  std::string unusedToken;
  {
    const auto first = openScoreStore(database.location(), Lifetime);
    first->submit(scoreOf("Ann", 100, first->issueToken(Start).value()), Start);
    unusedToken = first->issueToken(Start).value();
  }
  const auto reopened = openScoreStore(database.location(), Lifetime);
  ASSERT_EQ(reopened->scoreCount(), 1);
  EXPECT_EQ(reopened->allScores()[0].name, "Ann");
  EXPECT_EQ(reopened->submit(scoreOf("Bob", 5, unusedToken), Start + 1), SubmitOutcome::Stored);
}

// Each player's best (the first of equal ones), best first and the earlier
// first, worked out from every stored score.
std::vector<std::pair<std::string, std::int32_t>> boardFromAllScores(ScoreStore& store) {
  const std::vector<StoredScore> scores = store.allScores();
  std::map<std::string, std::size_t> best;
  for (std::size_t i = 0; i < scores.size(); ++i) {
    const auto [at, added] = best.emplace(scores[i].name, i);
    if (!added && scores[i].score > scores[at->second].score)
      at->second = i;
  }
  std::vector<std::size_t> order;
  for (const auto& [name, index] : best)
    order.push_back(index);
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return scores[a].score != scores[b].score ? scores[a].score > scores[b].score : a < b;
  });
  std::vector<std::pair<std::string, std::int32_t>> board;
  for (const std::size_t index : order)
    board.emplace_back(scores[index].name, scores[index].score);
  return board;
}

std::vector<std::pair<std::string, std::int32_t>> boardOf(ScoreStore& store) {
  std::vector<std::pair<std::string, std::int32_t>> board;
  for (const LeaderboardEntry& entry : store.leaderboard(1000))
    board.emplace_back(entry.name, entry.score);
  return board;
}

TEST_P(ScoreStoreTest, TheKeptBestScoresAgreeWithAllTheScores) {
  // Few players and few distinct scores: many ties and many replaced bests.
  std::mt19937 random(18);
  for (int i = 0; i < 250; ++i) {
    const std::string name = "P" + std::to_string(random() % 20);
    submitWithFreshToken(name, static_cast<std::int32_t>(random() % 30), Start + i);
  }
  const auto expected = boardFromAllScores(store);
  ASSERT_EQ(expected.size(), 20U);
  EXPECT_EQ(boardOf(store), expected);
}

// The tables as they were before the best scores were kept.
std::string formerLayout(Engine engine) {
  const char* id = engine == Engine::Sqlite ? "INTEGER PRIMARY KEY" : "BIGSERIAL PRIMARY KEY";
  return std::string("CREATE TABLE scores (id ") + id +
         ", name TEXT NOT NULL,"
         " score INTEGER NOT NULL, extra TEXT NOT NULL, submitted_at BIGINT NOT NULL);"
         "CREATE TABLE tokens (token TEXT PRIMARY KEY, issued_at BIGINT NOT NULL,"
         " used_at BIGINT)";
}

TEST_P(ScoreStoreTest, ADatabaseOfTheFormerLayoutGetsItsBestScoresAtOpening) {
  TestDatabase former(GetParam());
  {
    DirectConnection db(GetParam(), former.location());
    db.execute(formerLayout(GetParam()));
    std::mt19937 random(5);
    std::string insert = "INSERT INTO scores (name, score, extra, submitted_at) VALUES ";
    for (int i = 0; i < 300; ++i) {
      insert += (i > 0 ? ", ('P" : "('P") + std::to_string(random() % 30) + "', " +
                std::to_string(random() % 50) + ", '', " + std::to_string(Start + i) + ")";
    }
    db.execute(insert);
  }
  const auto upgraded = openScoreStore(former.location(), Lifetime);
  const auto expected = boardFromAllScores(*upgraded);
  ASSERT_EQ(expected.size(), 30U);
  EXPECT_EQ(boardOf(*upgraded), expected);
  // And kept from then on; a second opening does not work it out again.
  upgraded->submit(scoreOf("P0", 1000, upgraded->issueToken(Start).value()), Start);
  const auto reopened = openScoreStore(former.location(), Lifetime);
  EXPECT_EQ(boardOf(*reopened).front(), std::make_pair(std::string("P0"), 1000));
  EXPECT_EQ(boardOf(*reopened), boardFromAllScores(*reopened));
}

TEST_P(ScoreStoreTest, TheBoardIsReadWhileAWriteWaits) {
  store.submit(scoreOf("Ann", 10, store.issueToken(Start).value()), Start);
  const std::string token = store.issueToken(Start).value();

  // Another program holds the write lock, so the store's next write waits.
  DirectConnection other(GetParam(), database.location());
  other.execute(GetParam() == Engine::Sqlite ? "BEGIN IMMEDIATE"
                                             : "BEGIN; LOCK TABLE tokens IN EXCLUSIVE MODE");
  std::atomic<bool> stored{false};
  std::thread writer([&] {
    store.submit(scoreOf("Bob", 20, token), Start);
    stored = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_FALSE(stored);
  // The board does not wait for that write.
  EXPECT_EQ(store.leaderboard(10).size(), 1U);
  EXPECT_EQ(store.scoreCount(), 1);
  EXPECT_FALSE(stored);
  other.execute("COMMIT");
  writer.join();
  EXPECT_EQ(store.leaderboard(10).size(), 2U);
}

TEST_P(ScoreStoreTest, LiveTokensAreCappedUntilUsedOrExpired) {
  StoreLimits limits;
  limits.maxLiveTokens = 3;
  TestDatabase capped(GetParam());
  const auto opened = openScoreStore(capped.location(), Lifetime, limits);
  ScoreStore& store = *opened;
  std::vector<std::string> tokens;
  for (int i = 0; i < 3; ++i)
    tokens.push_back(store.issueToken(Start).value());
  EXPECT_FALSE(store.issueToken(Start));
  // A used token is no longer live; an expired one is forgotten.
  ASSERT_EQ(store.submit(scoreOf("Ann", 1, tokens[0]), Start), SubmitOutcome::Stored);
  EXPECT_TRUE(store.issueToken(Start + 1));
  EXPECT_FALSE(store.issueToken(Start + 1));
  EXPECT_TRUE(store.issueToken(Start + Lifetime + 1));
  EXPECT_EQ(store.tokenCount(), 2);
}

TEST(ScoreStore, StorageProblemsAreToldApartFromOtherErrors) {
  const std::pair<int, const char*> cases[] = {
      {SQLITE_READONLY, "read-only"},
      {SQLITE_READONLY_DBMOVED, "read-only"},
      {SQLITE_FULL, "full"},
      {SQLITE_BUSY, "busy"},
      {SQLITE_IOERR_WRITE, "input/output"},
      {SQLITE_IOERR_FSYNC, "input/output"},
      {SQLITE_CANTOPEN, "opened"},
      {SQLITE_CONSTRAINT, nullptr},
      {SQLITE_ERROR, nullptr},
      {SQLITE_MISUSE, nullptr},
  };
  for (const auto& [code, words] : cases) {
    const auto reason = storageProblemReason(code);
    if (words == nullptr) {
      EXPECT_FALSE(reason) << code;
    } else {
      ASSERT_TRUE(reason) << code;
      EXPECT_NE(reason->find(words), std::string::npos) << *reason;
    }
  }
}

TEST(ScoreStore, AFileThatCannotBeOpenedIsAnError) {
  TempFolder folder;
  EXPECT_THROW(SqliteScoreStore(folder.path() / "no-such-folder" / "scores.db", Lifetime),
               std::runtime_error);
}

Submission signedBy(Submission submission, const std::string& owner) {
  submission.owner = owner;
  return submission;
}

TEST_P(ScoreStoreTest, ANameIsKeptForTheFirstKeyThatStoresAScoreUnderIt) {
  const std::string ann(64, 'a');
  const std::string bob(64, 'b');
  const auto send = [&](std::int32_t score, const std::string& owner) {
    return store.submit(signedBy(scoreOf("Ann", score, store.issueToken(Start).value()), owner),
                        Start);
  };
  // Before a key claims the name, a score without one is taken.
  EXPECT_EQ(send(1, ""), SubmitOutcome::Stored);
  EXPECT_EQ(send(2, ann), SubmitOutcome::Stored);
  EXPECT_EQ(send(3, ann), SubmitOutcome::Stored);
  EXPECT_EQ(send(40, bob), SubmitOutcome::NameTaken);
  EXPECT_EQ(send(50, ""), SubmitOutcome::NameTaken);
  // A refused submission leaves its token unused.
  const std::string token = store.issueToken(Start).value();
  EXPECT_EQ(store.submit(signedBy(scoreOf("Ann", 60, token), bob), Start),
            SubmitOutcome::NameTaken);
  EXPECT_EQ(store.submit(signedBy(scoreOf("Bob", 60, token), bob), Start), SubmitOutcome::Stored);
  EXPECT_EQ(store.scoreCount(), 4);
  EXPECT_EQ(store.leaderboard(1).front().score, 60);
  EXPECT_EQ(store.leaderboard(2).back().score, 3);
}

TEST_P(ScoreStoreTest, ARemovedNameLosesItsScoresItsPlaceAndItsKey) {
  const std::string ann(64, 'a');
  const auto send = [&](const std::string& name, std::int32_t score, const std::string& owner) {
    return store.submit(signedBy(scoreOf(name, score, store.issueToken(Start).value()), owner),
                        Start);
  };
  ASSERT_EQ(send("Ann", 10, ann), SubmitOutcome::Stored);
  ASSERT_EQ(send("Ann", 20, ann), SubmitOutcome::Stored);
  ASSERT_EQ(send("Annie", 5, ann), SubmitOutcome::Stored);
  ASSERT_EQ(send("Bob", 15, ""), SubmitOutcome::Stored);

  EXPECT_EQ(store.removeName("Ann"), 2);
  EXPECT_EQ(store.removeName("Ann"), 0);
  EXPECT_EQ(store.scoreCount(), 2);
  EXPECT_EQ(boardOf(store),
            (std::vector<std::pair<std::string, std::int32_t>>{{"Bob", 15}, {"Annie", 5}}));
  // The name is free for any key again; the key's other names stay its own.
  EXPECT_EQ(send("Ann", 1, std::string(64, 'b')), SubmitOutcome::Stored);
  EXPECT_EQ(send("Annie", 1, std::string(64, 'b')), SubmitOutcome::NameTaken);
}

INSTANTIATE_TEST_SUITE_P(BothEngines, ScoreStoreTest,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return testing::engineName(info.param); });

TEST(ScoreStore, PostgresErrorsThatAreStorageProblemsAreToldApart) {
  const std::pair<const char*, const char*> cases[] = {
      {"25006", "read-only"},    {"53100", "full"},    {"53300", "busy"},    {"55P03", "busy"},
      {"40001", "busy"},         {"40P01", "busy"},    {"08006", "reached"}, {"57P01", "reached"},
      {"58030", "input/output"}, {"42501", "may not"}, {"23505", nullptr},   {"42P01", nullptr},
      {"22P02", nullptr},        {"", nullptr},
  };
  for (const auto& [state, words] : cases) {
    const auto reason = postgresProblemReason(state);
    if (words == nullptr) {
      EXPECT_FALSE(reason) << state;
    } else {
      ASSERT_TRUE(reason) << state;
      EXPECT_NE(reason->find(words), std::string::npos) << *reason;
    }
  }
}

TEST(ScoreStore, ADatabaseIsShownWithoutItsPassword) {
  const std::pair<const char*, const char*> cases[] = {
      {"scores.db", "scores.db"},
      {"/srv/a:b@c.db", "/srv/a:b@c.db"},
      {"postgresql://ann:s3cret@db.example:5432/scores",
       "postgresql://ann:***@db.example:5432/scores"},
      {"postgres://ann:p@ss@db/scores", "postgres://ann:***@db/scores"},
      {"postgresql://ann@db/scores?password=s3cret&sslmode=require",
       "postgresql://ann@db/scores?password=***&sslmode=require"},
      {"postgresql://db/scores", "postgresql://db/scores"},
      {"postgresql:///scores?host=/run/postgresql", "postgresql:///scores?host=/run/postgresql"},
  };
  for (const auto& [database, shown] : cases)
    EXPECT_EQ(shownDatabase(database), shown);
  // A message that quotes the password, as written or decoded, loses it.
  EXPECT_EQ(withoutPasswords("bad token \"pa%40ss\" and pa@ss", "postgresql://u:pa%40ss@h/d"),
            "bad token \"***\" and ***");
}

TEST(ScoreStore, AnUnreachablePostgresIsAnErrorThatKeepsThePasswordSecret) {
  // Nothing listens on port 1 of the loopback here.
  const std::string url = "postgresql://ann:Sup3rSecret@127.0.0.1:1/scores?connect_timeout=2";
  try {
    PostgresScoreStore store(url, Lifetime);
    FAIL() << "opened";
  } catch (const std::runtime_error& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("cannot open the database postgresql://ann:***@127.0.0.1:1/scores"),
              std::string::npos)
        << message;
    EXPECT_EQ(message.find("Sup3rSecret"), std::string::npos) << message;
  }
}

// The database restarted or dropped the store's connections: each is opened
// again as it is next used, and neither a read nor a write is refused.
TEST(ScoreStore, PostgresConnectionsThatWereLostAreOpenedAgain) {
  TestDatabase database(Engine::Postgres);
  const auto store = openScoreStore(database.location(), Lifetime);
  ASSERT_EQ(store->submit(scoreOf("Ann", 1, store->issueToken(Start).value()), Start),
            SubmitOutcome::Stored);
  const auto dropConnections = [&] {
    DirectConnection(Engine::Postgres, database.location())
        .execute(
            "SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
            " WHERE datname = current_database() AND pid <> pg_backend_pid()");
  };
  dropConnections();
  EXPECT_EQ(store->leaderboard(10).size(), 1U);
  // Four at once take every connection of the pool, each of them lost.
  dropConnections();
  std::atomic<int> stored{0};
  std::vector<std::thread> senders;
  for (int i = 0; i < 4; ++i) {
    senders.emplace_back([&, i] {
      try {
        const std::string token = store->issueToken(Start).value();
        stored += store->submit(scoreOf("Bob" + std::to_string(i), i, token), Start) ==
                  SubmitOutcome::Stored;
      } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
      }
    });
  }
  for (std::thread& sender : senders)
    sender.join();
  EXPECT_EQ(stored, 4);
  EXPECT_EQ(store->scoreCount(), 5);
  EXPECT_TRUE(store->health(Start).writable);
}

// Two stores on one PostgreSQL database stand for two server processes.
class TwoPostgresStores : public ::testing::Test {
 protected:
  static StoreLimits cappedAt(std::int64_t live) {
    StoreLimits limits;
    limits.maxLiveTokens = live;
    return limits;
  }
  TestDatabase database{Engine::Postgres};
  std::unique_ptr<ScoreStore> one = openScoreStore(database.location(), Lifetime, cappedAt(4));
  std::unique_ptr<ScoreStore> two = openScoreStore(database.location(), Lifetime, cappedAt(4));
};

TEST_F(TwoPostgresStores, ATokenRacedThroughBothIsUsedOnce) {
  constexpr int Tokens = 40;
  int stored = 0;
  int used = 0;
  for (int i = 0; i < Tokens; ++i) {
    // A second apart: the shared count of live tokens is set right at most
    // once a second.
    const std::string token = (i % 2 == 0 ? one : two)->issueToken(Start + i).value();
    std::atomic<bool> go{false};
    SubmitOutcome outcomes[2];
    std::thread first([&] {
      while (!go)
        std::this_thread::yield();
      outcomes[0] = one->submit(scoreOf("A" + std::to_string(i), i, token), Start + i);
    });
    std::thread second([&] {
      while (!go)
        std::this_thread::yield();
      outcomes[1] = two->submit(scoreOf("B" + std::to_string(i), i, token), Start + i);
    });
    go = true;
    first.join();
    second.join();
    for (const SubmitOutcome outcome : outcomes) {
      stored += outcome == SubmitOutcome::Stored;
      used += outcome == SubmitOutcome::UsedToken;
    }
  }
  EXPECT_EQ(stored, Tokens);
  EXPECT_EQ(used, Tokens);
  EXPECT_EQ(one->scoreCount(), Tokens);
  EXPECT_EQ(two->leaderboard(100).size(), static_cast<std::size_t>(Tokens));
}

TEST_F(TwoPostgresStores, ANewNameSentWithTwoKeysAtOnceGoesToOne) {
  constexpr int Names = 20;
  int stored = 0;
  int taken = 0;
  for (int i = 0; i < Names; ++i) {
    const std::string name = "N" + std::to_string(i);
    // The refused side's token stays live: each round's tokens outlive the
    // last round's, which keeps them under the stores' cap.
    const std::int64_t at = Start + i * (Lifetime + 1);
    const std::string tokens[2] = {one->issueToken(at).value(), two->issueToken(at).value()};
    std::atomic<bool> go{false};
    SubmitOutcome outcomes[2];
    std::vector<std::thread> senders;
    for (int side = 0; side < 2; ++side) {
      senders.emplace_back([&, side] {
        while (!go)
          std::this_thread::yield();
        ScoreStore& store = side == 0 ? *one : *two;
        outcomes[side] = store.submit(
            signedBy(scoreOf(name, side, tokens[side]), std::string(64, side == 0 ? 'a' : 'b')),
            at);
      });
    }
    go = true;
    for (std::thread& sender : senders)
      sender.join();
    for (const SubmitOutcome outcome : outcomes) {
      stored += outcome == SubmitOutcome::Stored;
      taken += outcome == SubmitOutcome::NameTaken;
    }
  }
  EXPECT_EQ(stored, Names);
  EXPECT_EQ(taken, Names);
  EXPECT_EQ(one->scoreCount(), Names);
}

TEST_F(TwoPostgresStores, TheLiveTokenCapCountsTheTokensOfBoth) {
  const std::string first = one->issueToken(Start).value();
  one->issueToken(Start).value();
  two->issueToken(Start).value();
  two->issueToken(Start).value();
  EXPECT_FALSE(one->issueToken(Start));
  EXPECT_FALSE(two->issueToken(Start));
  // One used through the other store frees a place for either.
  ASSERT_EQ(two->submit(scoreOf("Ann", 1, first), Start), SubmitOutcome::Stored);
  EXPECT_TRUE(one->issueToken(Start + 1));
  EXPECT_FALSE(two->issueToken(Start + 1));
}

}  // namespace
}  // namespace scoreserver
