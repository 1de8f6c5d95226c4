/*
 * These tests drive answerScript, which turns one query string into a status and body and may
 * write to a SqliteScoreStore. Each test gets its own temporary folder and store, and ask always
 * passes key '7' and the fixed time Now. A "version" request hands out a token, and an "hs"
 * submission must carry that token inside its inf parameter. So a token has to be fetched before
 * any submission. The tests check the version reply, that a good submission is stored, and that
 * bad or random input is refused and leaves the store unchanged.
 */
#include "script_answers.h"

#include <gtest/gtest.h>

#include <string>

#include "online/score_record.h"
#include "players/text_encoding.h"
#include "sqlite_score_store.h"
#include "test_support.h"

namespace scoreserver {
namespace {

using testing::gameInf;
using testing::TempFolder;
using testing::tokenOf;

constexpr std::int64_t Now = 1'700'000'000;

// Appends '0' until the length is a multiple of 5 before the record goes to EncodeText. For
// example, a 12-character record gains three '0's and becomes 15.
std::string padded(std::string record) {
  while (record.size() % 5 != 0)
    record.push_back('0');
  return record;
}

class ScriptAnswersTest : public ::testing::Test {
 protected:
  TempFolder folder;
  // This is declared after folder, so the folder already exists when the store opens its file
  // inside it.
  SqliteScoreStore store{folder.path() / "scores.db", 3600};

  ScriptAnswer ask(const std::string& query) { return answerScript(query, store, '7', Now); }
  // Each call makes a new version request and so gets a new token.
  std::string freshToken() { return tokenOf(ask("version&prg=Vantorix").body); }
};

TEST_F(ScriptAnswersTest, TheVersionAnswerCarriesATokenAsItsFifthPiece) {
  const ScriptAnswer answer = ask("version&prg=Vantorix");
  EXPECT_EQ(answer.status, 200);
  EXPECT_TRUE(versionReplyAccepted(answer.body));
  const std::string token = tokenOf(answer.body);
  EXPECT_EQ(token.size(), 32U);
  // The reply layout is OK, program, 1, the Now passed in, then the token, each followed by "|".
  // That makes the token the fifth piece.
  EXPECT_EQ(answer.body, "OK|Vantorix|1|1700000000|" + token + "|");
  EXPECT_NE(freshToken(), token);
}

TEST_F(ScriptAnswersTest, TheGamesSubmissionIsStored) {
  const std::string token = freshToken();
  const ScriptAnswer answer = ask("hs&prg=Vantorix&inf=" + gameInf("Ann", 1250, token, '7', "hi"));
  EXPECT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.body, "OK|stored\n");
  const auto scores = store.allScores();
  ASSERT_EQ(scores.size(), 1U);
  EXPECT_EQ(scores[0].name, "Ann");
  EXPECT_EQ(scores[0].score, 1250);
  EXPECT_EQ(scores[0].extra, "hi");
  // The stored time is the Now given to answerScript, not the wall clock.
  EXPECT_EQ(scores[0].submittedAt, Now);
}

// One refusal case: a label for failure messages, the full query, and the expected status.
struct BadRequest {
  const char* what;
  std::string query;
  int status;
};

// Each refused request gets a 4xx with a reason, stores nothing, and leaves
// the token it carried as good as before.
TEST_F(ScriptAnswersTest, BadInputIsRefusedAndChangesNothing) {
  const std::string token = freshToken();
  // This token is spent by the next line's accepted submission, so the "a used token" case below
  // can expect 409.
  const std::string used = freshToken();
  ASSERT_EQ(ask("hs&prg=Vantorix&inf=" + gameInf("First", 1, used)).status, 200);
  const std::string submit = "hs&prg=Vantorix&inf=";
  const std::string good = gameInf("Ann", 100, token);

  const BadRequest cases[] = {
      {"garbage inf", submit + "HELLO-WORLD!", 400},
      {"inf of lower-case letters", submit + "abcdefgh", 400},
      {"inf cut short", submit + good.substr(0, good.size() - 1), 400},
      {"an empty inf", submit, 400},
      {"no inf", "hs&prg=Vantorix", 400},
      {"a \"|\" in the name", submit + gameInf("Ann|score=999999", 100, token), 400},
      {"an \"=\" in the name", submit + gameInf("Ann=1", 100, token), 400},
      {"a \"|\" in the extra text", submit + gameInf("Ann", 100, token, '7', "x|y"), 400},
      {"a score that is no number",
       submit + EncodeText(padded("type=0|name=Ann|score=1e99|key=7|p=" + token + "|add=|z=")),
       400},
      {"the wrong key", submit + gameInf("Ann", 100, token, 'Q'), 403},
      {"an unknown token", submit + gameInf("Ann", 100, "0123456789abcdef0123456789abcdef"), 403},
      {"an empty token", submit + gameInf("Ann", 100, ""), 403},
      {"a used token", submit + gameInf("Ann", 100, used), 409},
      {"inf given twice", submit + good + "&inf=" + good, 400},
      {"an unknown parameter", submit + good + "&admin=1", 400},
      {"another program", "hs&prg=Other&inf=" + good, 400},
      {"no program", "hs&inf=" + good, 400},
      {"both requests", "hs&version&prg=Vantorix&inf=" + good, 400},
      {"neither request", "prg=Vantorix&inf=" + good, 400},
      {"a value on the request word", "hs=1&prg=Vantorix&inf=" + good, 400},
      {"an extra parameter on the version request", "version&prg=Vantorix&inf=" + good, 400},
      {"an empty query", "", 400},
      {"an oversized inf", submit + std::string(MaxInfLength + 8, 'A'), 414},
      {"an oversized query", "version&prg=Vantorix&" + std::string(MaxQueryLength, 'x'), 414},
  };
  for (const BadRequest& c : cases) {
    const ScriptAnswer answer = ask(c.query);
    EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body;
    EXPECT_GT(answer.body.size(), 1U) << c.what;
    // A refusal body must not start with "OK". rfind with position 0 only checks for a prefix.
    EXPECT_EQ(answer.body.rfind("OK", 0), std::string::npos) << c.what;
  }
  // Only the submission that used "used" is stored. None of the refused cases added anything.
  ASSERT_EQ(store.scoreCount(), 1);
  // The token of the refused submissions is still unused.
  EXPECT_EQ(ask(submit + good).status, 200);
  EXPECT_EQ(store.scoreCount(), 2);
}

TEST_F(ScriptAnswersTest, RandomBytesNeverGetThrough) {
  // Whatever arrives, the answer is a refusal and nothing is stored.
  std::uint32_t state = 2463534242U;
  // An xorshift generator with a fixed nonzero seed, so every run sees the same 2000 inputs.
  const auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  for (int round = 0; round < 2000; ++round) {
    // next() % 12 gives 0 to 11, so the inf length is a multiple of 8 from 8 to 96.
    std::string inf(8 * (1 + next() % 12), ' ');
    for (char& c : inf)
      c = SymbolAlphabet[next() % SymbolAlphabet.size()];
    const ScriptAnswer answer = ask("hs&prg=Vantorix&inf=" + inf);
    // Every random inf must get a 4xx answer, never 200 or a 5xx.
    ASSERT_GE(answer.status, 400) << inf;
    ASSERT_LT(answer.status, 500) << inf;
  }
  EXPECT_EQ(store.scoreCount(), 0);
}

}  // namespace
}  // namespace scoreserver
