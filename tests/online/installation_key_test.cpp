// The installation's key: its file beside the settings, and the key and
// signature the game sends beside the score record.
#include "online/installation_key.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <fstream>
#include <string>

#include "online/loopback_http.h"
#include "online/score_protocol.h"
#include "online/score_server_process.h"
#include "players/text_encoding.h"
#include "support/headless_game.h"

namespace {

using online_testing::ScoreServerProcess;
using online_testing::ScriptedHttpServer;
using online_testing::SubmissionStart;
namespace fs = std::filesystem;

std::string contentsOf(const fs::path& file) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Decodes the hex key and signature with libsodium and checks the signature over
// ScoreSignatureContext followed by the record, so a signature over the bare record fails. A
// failed libsodium start or a bad hex string gives false.
bool verifies(const std::string& publicHex, const std::string& signatureHex,
              const std::string& record) {
  unsigned char key[crypto_sign_PUBLICKEYBYTES];
  unsigned char signature[crypto_sign_BYTES];
  if (sodium_init() < 0 ||
      sodium_hex2bin(key, sizeof key, publicHex.data(), publicHex.size(), nullptr, nullptr,
                     nullptr) != 0 ||
      sodium_hex2bin(signature, sizeof signature, signatureHex.data(), signatureHex.size(), nullptr,
                     nullptr, nullptr) != 0)
    return false;
  const std::string message = std::string(ScoreSignatureContext) + record;
  return crypto_sign_verify_detached(signature,
                                     reinterpret_cast<const unsigned char*>(message.data()),
                                     message.size(), key) == 0;
}

TEST(InstallationKey, FirstUseWritesAFileOnlyItsOwnerMayReadAndLaterUsesKeepIt) {
  testing_support::TempFolder folder;
  const fs::path file = folder.path() / InstallationKeyFileName;
  const auto made = TInstallationKey::loadOrCreate(file);
  ASSERT_TRUE(made);
  ASSERT_TRUE(fs::exists(file));
  // Exactly owner read and write, with no bits at all for group or others.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  const std::string secret = contentsOf(file);
  // 65 bytes, while the next test refuses 63 and 65 hex characters and 64 characters that are not
  // hex.
  EXPECT_EQ(secret.size(), 65U);

  // Loading again reads the existing file: the same public key comes back, and the file is not
  // rewritten.
  const auto again = TInstallationKey::loadOrCreate(file);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->publicKeyHex(), made->publicKeyHex());
  EXPECT_EQ(contentsOf(file), secret);
  // What leaves the game holds nothing of the file.
  const std::string sent = made->submissionParameters("type=0|name=Ann|");
  // What is sent may not hold even the first 16 characters of the key file.
  EXPECT_EQ(sent.find(secret.substr(0, 16)), std::string::npos);
  // The signature checks out for the record it was made for and fails for any other.
  EXPECT_TRUE(verifies(made->publicKeyHex(), made->signatureHex("x"), "x"));
  EXPECT_FALSE(verifies(made->publicKeyHex(), made->signatureHex("x"), "y"));

  // Another installation has another key.
  testing_support::TempFolder other;
  // A fresh folder gets a new key of its own.
  EXPECT_NE(TInstallationKey::loadOrCreate(other.path() / InstallationKeyFileName)->publicKeyHex(),
            made->publicKeyHex());
}

TEST(InstallationKey, AFileThatHoldsNoKeyIsLeftAsItIsAndGivesNone) {
  const std::string cases[] = {
      "",
      "not a key\n",
      std::string(63, 'a') + "\n",
      std::string(65, 'a') + "\n",
      std::string(64, 'g') + "\n",
      std::string(64, 'a') + "\n" + std::string(64, 'b') + "\n",
  };
  // Each content that holds no key gives no key, and the file is left byte for byte as written,
  // not replaced by a new key.
  for (const std::string& text : cases) {
    testing_support::TempFolder folder;
    const fs::path file = folder.path() / InstallationKeyFileName;
    std::ofstream(file, std::ios::binary) << text;
    EXPECT_FALSE(TInstallationKey::loadOrCreate(file)) << text;
    EXPECT_EQ(contentsOf(file), text);
  }
  testing_support::TempFolder folder;
  // A folder standing at the key's path also gives no key.
  fs::create_directory(folder.path() / InstallationKeyFileName);
  EXPECT_FALSE(TInstallationKey::loadOrCreate(folder.path() / InstallationKeyFileName));
  // The player's folder is made for a new key; where it cannot be made (a
  // file stands in its way) there is no key.
  std::ofstream(folder.path() / "taken") << "a file";
  // A file in place of the parent folder means no key; a missing parent folder is created.
  EXPECT_FALSE(TInstallationKey::loadOrCreate(folder.path() / "taken" / "Installation.key"));
  EXPECT_TRUE(TInstallationKey::loadOrCreate(folder.path() / "new" / "Installation.key"));
}

TEST(InstallationKey, TheGameSignsTheRecordItSendsAndLeavesTheRecordAsItWas) {
  testing_support::HeadlessGame game({.withData = false});
  // One scripted reply per request; the second request carries the score.
  ScriptedHttpServer server(
      {ScriptedHttpServer::ok("OK|Vantorix|1|99|TOKEN|"), ScriptedHttpServer::ok("OK|stored")});
  std::ofstream(game.folder() / "Online.cfg") << "server=" << server.address() << "\n";
  game.form().PlayerName = "Ann";
  game.form().Score = 1250;
  game.form().ExtraInfo = "";
  game.form().SubmitScore();
  ASSERT_TRUE(game.form().ScoreSender.WaitUntilAnswered(60));

  const auto lines = server.requestLines();
  ASSERT_EQ(lines.size(), 2U);
  // The request line starts with SubmissionStart and then the query, which ends at the space
  // before the HTTP version.
  ASSERT_EQ(lines[1].rfind(SubmissionStart, 0), 0U) << lines[1];
  std::string query = lines[1].substr(SubmissionStart.size());
  query.resize(query.find(' '));
  // The record the game builds, including p=TOKEN taken from the first reply.
  const std::string record = "type=0|name=Ann|score=1250|key=7|p=TOKEN|add=|z=00";
  const std::string pub = "&pub=";
  const std::string sig = "&sig=";
  // inf first, exactly as before, then the key and the signature.
  ASSERT_EQ(query.rfind(EncodeText(record) + pub, 0), 0U) << query;
  const std::size_t keyAt = query.find(pub) + pub.size();
  const std::size_t signatureAt = query.find(sig);
  ASSERT_NE(signatureAt, std::string::npos);
  const std::string key = query.substr(keyAt, signatureAt - keyAt);
  const std::string signature = query.substr(signatureAt + sig.size());
  // 64 and 128 hex characters are the 32-byte public key and the 64-byte signature of libsodium's
  // crypto_sign.
  EXPECT_EQ(key.size(), 64U);
  EXPECT_EQ(signature.size(), 128U);
  EXPECT_TRUE(verifies(key, signature, record));

  const fs::path file = game.folder() / InstallationKeyFileName;
  ASSERT_TRUE(fs::exists(file));
  // The game wrote its key file, and the key it holds is the one that was sent.
  EXPECT_EQ(TInstallationKey::loadOrCreate(file)->publicKeyHex(), key);
  // The first 64 characters of the key file appear nowhere in the request line.
  EXPECT_EQ(lines[1].find(contentsOf(file).substr(0, 64)), std::string::npos);
}

// Two installations, one name, the real server: the name stays with the
// first.
TEST(InstallationKey, TheRealServerKeepsANameForTheInstallationThatFirstSentIt) {
  ScoreServerProcess server;
  // Each send must be answered Sent, the second installation's included, even though the board
  // keeps none of its score.
  const auto sendFrom = [&](testing_support::HeadlessGame& game, int score) {
    std::ofstream(game.folder() / "Online.cfg") << "server=" << server.address() << "\n";
    game.form().PlayerName = "Ann";
    game.form().Score = score;
    game.form().SubmitScore();
    ASSERT_TRUE(game.form().ScoreSender.WaitUntilAnswered(60));
    EXPECT_EQ(game.form().ScoreSender.TakeAnswer(), TScoreSendState::Sent) << score;
  };
  testing_support::HeadlessGame first({.withData = false});
  testing_support::HeadlessGame second({.withData = false});
  // First installation 100, then the second 900 under the same name, then the first again with
  // 200.
  sendFrom(first, 100);
  sendFrom(second, 900);
  sendFrom(first, 200);

  const THttpResult board = first.form().IdHTTP1.Get("http://" + server.address() + "/scores.json");
  ASSERT_TRUE(board.Ok) << board.Error;
  // Ann shows the first installation's latest score, and 900 appears nowhere on the board.
  EXPECT_NE(board.Body.find("\"name\":\"Ann\",\"score\":200,"), std::string::npos) << board.Body;
  EXPECT_EQ(board.Body.find("900"), std::string::npos) << board.Body;
}

}  // namespace
