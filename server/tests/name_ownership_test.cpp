// A name belongs to the installation whose key first stored a score under
// it: the signature check, the rule in the score script, and the game's own
// key against the server.
#include <gtest/gtest.h>

#include <string>

#include "online/installation_key.h"
#include "online/score_protocol.h"
#include "online/score_record.h"
#include "players/text_encoding.h"
#include "record_signature.h"
#include "script_answers.h"
#include "sqlite_score_store.h"
#include "test_support.h"

namespace scoreserver {
namespace {

using testing::TempFolder;
using testing::tokenOf;

// Checks that a score name is bound to the installation key that first stored a score under it.
// signingKey is first tried case by case against altered records, keys and signatures. The
// SignedSubmissions fixture then drives answerScript against a SQLite store, taking a new token
// from a version query before each hs submission. Every call passes the same time Now, so no
// result depends on the wall clock. A refused submission must store nothing and leave its token
// usable.
constexpr std::int64_t Now = 1'700'000'000;

// An installation as the game keeps it: its key file in a folder of its own.
class Installation {
 public:
  // folder_ is declared before key_, so the folder exists when the key path is built from it.
  // loadOrCreate yields an empty optional on failure, and the constructor throws then, so no test
  // runs without a key.
  Installation() : key_(TInstallationKey::loadOrCreate(folder_.path() / "Installation.key")) {
    if (!key_)
      throw std::runtime_error("no installation key");
  }
  const TInstallationKey& key() const { return *key_; }

 private:
  TempFolder folder_;
  std::optional<TInstallationKey> key_;
};

// Every record gets the same fourth value '7' and an empty last field, so only name, score and
// token differ between cases. A signature made for one record must fail for a record that differs
// in any of these three.
std::string recordOf(const std::string& name, std::int32_t score, const std::string& token) {
  return buildScoreRecord({name, score, '7', token, ""});
}

TEST(RecordSignature, OnlyTheRecordThatWasSignedPasses) {
  const Installation ann;
  const Installation bob;
  const std::string record = recordOf("Ann", 500, "token1");
  const std::string key = ann.key().publicKeyHex();
  const std::string signature = ann.key().signatureHex(record);
  std::string upper = key;
  for (char& c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string flipped = signature;
  // Changes one hex digit, swapping between '0' and '1', so the signature keeps its length and
  // characters but no longer verifies.
  flipped[10] = flipped[10] == '0' ? '1' : '0';

  struct Case {
    const char* what;
    std::optional<std::string> key;
    std::optional<std::string> signature;
    std::string record;
    int status;  // 0: accepted
  };
  // The 403 cases are well formed but do not verify. The 400 cases are malformed: a key or
  // signature alone, capital hex, two characters short, empty, or not hex. Capital letters are
  // refused even for the right key.
  const Case cases[] = {
      {"the signed record", key, signature, record, 0},
      {"another name", key, signature, recordOf("Bob", 500, "token1"), 403},
      {"another score", key, signature, recordOf("Ann", 501, "token1"), 403},
      {"another token", key, signature, recordOf("Ann", 500, "token2"), 403},
      {"another key", bob.key().publicKeyHex(), signature, record, 403},
      {"a changed signature", key, flipped, record, 403},
      {"a key without a signature", key, std::nullopt, record, 400},
      {"a signature without a key", std::nullopt, signature, record, 400},
      {"a key in capitals", upper, signature, record, 400},
      {"a short key", key.substr(2), signature, record, 400},
      {"a short signature", key, signature.substr(2), record, 400},
      {"an empty key", "", signature, record, 400},
      {"a key of other characters", std::string(64, 'z'), signature, record, 400},
  };
  for (const Case& c : cases) {
    // The result holds either the verified key string or a Rejection carrying the HTTP status.
    const auto checked = signingKey(c.key, c.signature, c.record);
    if (c.status == 0) {
      ASSERT_TRUE(std::holds_alternative<std::string>(checked)) << c.what;
      EXPECT_EQ(std::get<std::string>(checked), key) << c.what;
    } else {
      ASSERT_TRUE(std::holds_alternative<Rejection>(checked)) << c.what;
      EXPECT_EQ(std::get<Rejection>(checked).status, c.status) << c.what;
    }
  }
  // With neither key nor signature the record passes as unsigned, and the key returned is empty
  // rather than a Rejection.
  EXPECT_EQ(std::get<std::string>(signingKey(std::nullopt, std::nullopt, record)), "");
}

class SignedSubmissions : public ::testing::Test {
 protected:
  TempFolder folder;
  // Opens a new database file inside this test's own temporary folder.
  SqliteScoreStore store{folder.path() / "scores.db", 3600};
  Installation first;
  Installation second;

  std::string freshToken() {
    return tokenOf(answerScript("version&prg=Vantorix", store, '7', Now).body);
  }
  ScriptAnswer send(const std::string& name, std::int32_t score, const Installation* by,
                    const std::string& token) {
    const std::string record = recordOf(name, score, token);
    std::string query = "hs&prg=Vantorix&inf=" + EncodeText(record);
    // Without an installation the record goes unsigned; otherwise the key appends its signing
    // parameters to the query.
    if (by != nullptr)
      query += by->key().submissionParameters(record);
    return answerScript(query, store, '7', Now);
  }
  ScriptAnswer send(const std::string& name, std::int32_t score, const Installation* by) {
    // This overload takes a new token for every call, so no two submissions share one.
    return send(name, score, by, freshToken());
  }
};

TEST_F(SignedSubmissions, ANameBelongsToTheFirstKeyThatStoredAScoreUnderIt) {
  EXPECT_EQ(send("Ann", 100, &first).status, 200);
  EXPECT_EQ(send("Ann", 200, &first).status, 200);
  // Another installation cannot use the name, nor a game without a key.
  const std::string token = freshToken();
  // The token is kept so it can be spent again after this refusal.
  const ScriptAnswer taken = send("Ann", 900, &second, token);
  EXPECT_EQ(taken.status, 403);
  EXPECT_NE(taken.body.find("belongs to another installation"), std::string::npos) << taken.body;
  const ScriptAnswer unsigned_ = send("Ann", 900, nullptr);
  EXPECT_EQ(unsigned_.status, 403);
  EXPECT_NE(unsigned_.body.find("came without one"), std::string::npos) << unsigned_.body;
  // The refused token is still good: a refusal changes nothing.
  EXPECT_EQ(send("Bob", 50, &second, token).status, 200);
  // The same name in another spelling of the same characters is the same
  // name.
  EXPECT_EQ(send("Ren\xC3\xA9", 10, &first).status, 200);
  EXPECT_EQ(send("Rene\xCC\x81", 20, &second).status, 403);

  // Three names are stored: Ann, Bob and the first spelling. Ann leads with 200, and the refused
  // 900s left no trace.
  ASSERT_EQ(store.leaderboard(10).size(), 3U);
  EXPECT_EQ(store.leaderboard(10).front().name, "Ann");
  EXPECT_EQ(store.leaderboard(10).front().score, 200);
}

// Older games send no key: their names stay open until a key claims one.
TEST_F(SignedSubmissions, ANameNoKeyOwnsTakesScoresWithoutAKeyUntilAKeyClaimsIt) {
  EXPECT_EQ(send("Old", 100, nullptr).status, 200);
  EXPECT_EQ(send("Old", 150, nullptr).status, 200);
  // The first signed score claims the name. After it, unsigned and other-key submissions are
  // refused, so the best stays 300.
  EXPECT_EQ(send("Old", 300, &first).status, 200);
  EXPECT_EQ(send("Old", 400, nullptr).status, 403);
  EXPECT_EQ(send("Old", 500, &second).status, 403);
  EXPECT_EQ(store.leaderboard(10).front().score, 300);
}

TEST_F(SignedSubmissions, ABadSignatureIsRefusedAndStoresNothing) {
  const std::string token = freshToken();
  const std::string record = recordOf("Ann", 100, token);
  // Signed for 100, sent as 999.
  const std::string query = "hs&prg=Vantorix&inf=" + EncodeText(recordOf("Ann", 999, token)) +
                            first.key().submissionParameters(record);
  // The query carries the record with 999 while the signature covers the one with 100, so
  // verification must fail.
  const ScriptAnswer answer = answerScript(query, store, '7', Now);
  EXPECT_EQ(answer.status, 403);
  EXPECT_NE(answer.body.find("signature"), std::string::npos) << answer.body;
  EXPECT_EQ(store.scoreCount(), 0);
  // The token outlives the refusal, so the correctly signed record with that token is stored.
  EXPECT_EQ(send("Ann", 100, &first, token).status, 200);
}

}  // namespace
}  // namespace scoreserver
