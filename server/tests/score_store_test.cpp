#include "score_store.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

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
    return store.submit(scoreOf(name, score, store.issueToken(at)), at);
  }
};

TEST_F(ScoreStoreTest, ATokenServesExactlyOneSubmission) {
  const std::string token = store.issueToken(Start);
  EXPECT_EQ(token.size(), 32U);
  EXPECT_EQ(store.submit(scoreOf("Ann", 100, token), Start + 1), SubmitOutcome::Stored);
  EXPECT_EQ(store.submit(scoreOf("Ann", 900, token), Start + 2), SubmitOutcome::UsedToken);
  ASSERT_EQ(store.scoreCount(), 1);
  EXPECT_EQ(store.allScores().front().score, 100);
}

TEST_F(ScoreStoreTest, UnknownAndExpiredTokensStoreNothing) {
  EXPECT_EQ(store.submit(scoreOf("Ann", 100, "never-issued"), Start), SubmitOutcome::UnknownToken);
  EXPECT_EQ(store.submit(scoreOf("Ann", 100, ""), Start), SubmitOutcome::UnknownToken);
  const std::string token = store.issueToken(Start);
  EXPECT_EQ(store.submit(scoreOf("Ann", 100, token), Start + Lifetime + 1),
            SubmitOutcome::UnknownToken);
  EXPECT_EQ(store.scoreCount(), 0);
}

TEST_F(ScoreStoreTest, ATokenIsGoodToTheEndOfItsLifetime) {
  const std::string token = store.issueToken(Start);
  EXPECT_EQ(store.submit(scoreOf("Ann", 100, token), Start + Lifetime), SubmitOutcome::Stored);
}

TEST_F(ScoreStoreTest, TokensAreDistinctAndOldOnesAreForgotten) {
  std::set<std::string> tokens;
  for (int i = 0; i < 50; ++i)
    tokens.insert(store.issueToken(Start));
  EXPECT_EQ(tokens.size(), 50U);
  EXPECT_EQ(store.tokenCount(), 50);
  // Issuing after the lifetime drops the 50 old ones, used or not.
  store.issueToken(Start + Lifetime + 1);
  EXPECT_EQ(store.tokenCount(), 1);
}

TEST_F(ScoreStoreTest, NamesAndTextsAreStoredAsTheyCame) {
  // Quotes and SQL in a name are data, never part of a statement.
  const std::string name = "Robert'); DROP TABLE scores;--";
  Submission submission = scoreOf(name, 5, store.issueToken(Start));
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
    store.submit(scoreOf("Ann", 100, store.issueToken(Start)), Start);
    unusedToken = store.issueToken(Start);
  }
  ScoreStore reopened(file, Lifetime);
  ASSERT_EQ(reopened.scoreCount(), 1);
  EXPECT_EQ(reopened.allScores()[0].name, "Ann");
  EXPECT_EQ(reopened.submit(scoreOf("Bob", 5, unusedToken), Start + 1), SubmitOutcome::Stored);
}

TEST(ScoreStore, AFileThatCannotBeOpenedIsAnError) {
  TempFolder folder;
  EXPECT_THROW(ScoreStore(folder.path() / "no-such-folder" / "scores.db", Lifetime),
               std::runtime_error);
}

}  // namespace
}  // namespace scoreserver
