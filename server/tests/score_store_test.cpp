#include "score_store.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "test_support.h"

namespace scoreserver {
namespace {

using testing::TempFolder;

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

class ScoreStoreTest : public ::testing::Test {
 protected:
  TempFolder folder;
  ScoreStore store{folder.path() / "scores.db", Lifetime};

  SubmitOutcome submitWithFreshToken(const std::string& name, std::int32_t score, std::int64_t at) {
    return store.submit(scoreOf(name, score, store.issueToken(at).value()), at);
  }
};

TEST_F(ScoreStoreTest, ATokenServesExactlyOneSubmission) {
  const std::string token = store.issueToken(Start).value();
  EXPECT_EQ(token.size(), 32U);
  EXPECT_EQ(store.submit(scoreOf("Ann", 100, token), Start + 1), SubmitOutcome::Stored);
  EXPECT_EQ(store.submit(scoreOf("Ann", 900, token), Start + 2), SubmitOutcome::UsedToken);
  ASSERT_EQ(store.scoreCount(), 1);
  EXPECT_EQ(store.allScores().front().score, 100);
}

TEST_F(ScoreStoreTest, UnknownAndExpiredTokensStoreNothing) {
  EXPECT_EQ(store.submit(scoreOf("Ann", 100, "never-issued"), Start), SubmitOutcome::UnknownToken);
  EXPECT_EQ(store.submit(scoreOf("Ann", 100, ""), Start), SubmitOutcome::UnknownToken);
  const std::string token = store.issueToken(Start).value();
  EXPECT_EQ(store.submit(scoreOf("Ann", 100, token), Start + Lifetime + 1),
            SubmitOutcome::UnknownToken);
  EXPECT_EQ(store.scoreCount(), 0);
}

TEST_F(ScoreStoreTest, ATokenIsGoodToTheEndOfItsLifetime) {
  const std::string token = store.issueToken(Start).value();
  EXPECT_EQ(store.submit(scoreOf("Ann", 100, token), Start + Lifetime), SubmitOutcome::Stored);
}

TEST_F(ScoreStoreTest, TokensAreDistinctAndOldOnesAreForgotten) {
  std::set<std::string> tokens;
  for (int i = 0; i < 50; ++i)
    tokens.insert(store.issueToken(Start).value());
  EXPECT_EQ(tokens.size(), 50U);
  EXPECT_EQ(store.tokenCount(), 50);
  // Issuing after the lifetime drops the 50 old ones, used or not.
  store.issueToken(Start + Lifetime + 1);
  EXPECT_EQ(store.tokenCount(), 1);
}

TEST_F(ScoreStoreTest, NamesAndTextsAreStoredAsTheyCame) {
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

TEST_F(ScoreStoreTest, TheLeaderboardShowsEachPlayersBestFirst) {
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

TEST_F(ScoreStoreTest, APlayersEqualScoresCountOnceFromTheFirstTime) {
  submitWithFreshToken("Ann", 400, Start);
  submitWithFreshToken("Ann", 400, Start + 9);
  const auto board = store.leaderboard(10);
  ASSERT_EQ(board.size(), 1U);
  EXPECT_EQ(board[0].submittedAt, Start);
}

TEST(ScoreStore, ScoresOutliveTheStore) {
  TempFolder folder;
  const auto file = folder.path() / "scores.db";
  std::string unusedToken;
  {
    ScoreStore store(file, Lifetime);
    store.submit(scoreOf("Ann", 100, store.issueToken(Start).value()), Start);
    unusedToken = store.issueToken(Start).value();
  }
  ScoreStore reopened(file, Lifetime);
  ASSERT_EQ(reopened.scoreCount(), 1);
  EXPECT_EQ(reopened.allScores()[0].name, "Ann");
  EXPECT_EQ(reopened.submit(scoreOf("Bob", 5, unusedToken), Start + 1), SubmitOutcome::Stored);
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

TEST_F(ScoreStoreTest, TheKeptBestScoresAgreeWithAllTheScores) {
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

void run(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
}

TEST(ScoreStore, AFileOfTheFormerLayoutGetsItsBestScoresAtOpening) {
  TempFolder folder;
  const auto file = folder.path() / "scores.db";
  {
    // The tables as they were before the best scores were kept.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
    run(raw,
        "CREATE TABLE scores (id INTEGER PRIMARY KEY, name TEXT NOT NULL,"
        " score INTEGER NOT NULL, extra TEXT NOT NULL, submitted_at INTEGER NOT NULL);"
        "CREATE TABLE tokens (token TEXT PRIMARY KEY, issued_at INTEGER NOT NULL,"
        " used_at INTEGER)");
    std::mt19937 random(5);
    run(raw, "BEGIN");
    for (int i = 0; i < 300; ++i) {
      run(raw, "INSERT INTO scores (name, score, extra, submitted_at) VALUES ('P" +
                   std::to_string(random() % 30) + "', " + std::to_string(random() % 50) +
                   ", '', " + std::to_string(Start + i) + ")");
    }
    run(raw, "COMMIT");
  }
  ScoreStore store(file, Lifetime);
  const auto expected = boardFromAllScores(store);
  ASSERT_EQ(expected.size(), 30U);
  EXPECT_EQ(boardOf(store), expected);
  // And kept from then on; a second opening does not work it out again.
  store.submit(scoreOf("P0", 1000, store.issueToken(Start).value()), Start);
  ScoreStore reopened(file, Lifetime);
  EXPECT_EQ(boardOf(reopened).front(), std::make_pair(std::string("P0"), 1000));
  EXPECT_EQ(boardOf(reopened), boardFromAllScores(reopened));
}

TEST(ScoreStore, TheBoardIsReadWhileAWriteWaits) {
  TempFolder folder;
  const auto file = folder.path() / "scores.db";
  ScoreStore store(file, Lifetime);
  store.submit(scoreOf("Ann", 10, store.issueToken(Start).value()), Start);
  const std::string token = store.issueToken(Start).value();

  // Another program holds the write lock, so the store's next write waits.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> other(raw, sqlite3_close);
  run(raw, "BEGIN IMMEDIATE");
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
  run(raw, "COMMIT");
  writer.join();
  EXPECT_EQ(store.leaderboard(10).size(), 2U);
}

TEST(ScoreStore, LiveTokensAreCappedUntilUsedOrExpired) {
  TempFolder folder;
  StoreLimits limits;
  limits.maxLiveTokens = 3;
  ScoreStore store(folder.path() / "scores.db", Lifetime, limits);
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
  EXPECT_THROW(ScoreStore(folder.path() / "no-such-folder" / "scores.db", Lifetime),
               std::runtime_error);
}

}  // namespace
}  // namespace scoreserver
