/*
 * Drives the score server over HTTP the way the game does: a version request hands out a token,
 * and an hs request carries an inf built with that token. Each fixture test gets its own temporary
 * folder, an in-process server on a database inside it, and a client for that server's port. The
 * tests check that stored scores reach the HTML page and the JSON, that unchanged boards are
 * answered 304, how refusals, rate limits and a full database are reported, what /health reports,
 * and that concurrent submissions are neither lost nor doubled.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "online/score_record.h"
#include "sqlite_score_store.h"
#include "test_support.h"

namespace scoreserver {
namespace {

using testing::gameInf;
using testing::InProcessServer;
using testing::TempFolder;
using testing::tokenOf;

// The timeouts bound a server that stops answering, so a test fails instead of hanging.
httplib::Client clientFor(const InProcessServer& server) {
  httplib::Client client("127.0.0.1", server.port());
  client.set_connection_timeout(5, 0);
  client.set_read_timeout(10, 0);
  return client;
}

// The game's two requests; answers the submission's status.
int submitLikeTheGame(httplib::Client& client, const std::string& name, std::int32_t score) {
  // A missing answer or a refused version request gives -1, which no HTTP status can be, so
  // callers comparing with 200 see it as a failure.
  const auto version = client.Get("/cgi/version.pl?version&prg=Vantorix");
  if (!version || version->status != 200 || !versionReplyAccepted(version->body))
    return -1;
  // The inf carries the token taken from the version reply, so the two requests must come in this
  // order.
  const auto stored = client.Get("/cgi/version.pl?hs&prg=Vantorix&inf=" +
                                 gameInf(name, score, tokenOf(version->body)));
  return stored ? stored->status : -1;
}

// Members are initialized in declaration order: the server needs the folder's path and the client
// needs the server's port, so reordering these three fields would use them before they exist.
class HttpServerTest : public ::testing::Test {
 protected:
  TempFolder folder;
  InProcessServer server{folder.path() / "scores.db"};
  httplib::Client client = clientFor(server);
};

// The server keeps the board it made until the database changes: a score
// stored by another program on the same file shows at once, in both forms.
TEST_F(HttpServerTest, AKeptBoardGivesWayToAScoreAnotherProgramStored) {
  ASSERT_EQ(submitLikeTheGame(client, "Ann", 100), 200);
  for (const char* path : {"/", "/scores.json"}) {
    const auto before = client.Get(path);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->body.find("Zed"), std::string::npos);
  }
  {
    // A second store on the same database file, in its own scope so it is closed before the
    // server's board is read again; the token is issued and used at the same fixed time.
    SqliteScoreStore other(folder.path() / "scores.db", 3600);
    Submission submission;
    submission.name = "Zed";
    submission.score = 5;
    submission.key = "7";
    submission.token = other.issueToken(1'700'000'000).value();
    ASSERT_EQ(other.submit(submission, 1'700'000'000), SubmitOutcome::Stored);
  }
  for (const char* path : {"/", "/scores.json"}) {
    const auto after = client.Get(path);
    ASSERT_TRUE(after);
    EXPECT_NE(after->body.find("Zed"), std::string::npos) << path;
  }
  // Nothing changed since: the board is the one already made.
  const std::optional<std::int64_t> version = server.store().dataVersion();
  ASSERT_TRUE(version);
  client.Get("/");
  EXPECT_EQ(server.store().dataVersion(), version);
  ASSERT_EQ(submitLikeTheGame(client, "Bob", 7), 200);
  EXPECT_NE(server.store().dataVersion(), version);
}

TEST_F(HttpServerTest, ASubmissionReachesTheLeaderboardPageAndTheJson) {
  ASSERT_EQ(submitLikeTheGame(client, "Ann <3", 1500), 200);
  ASSERT_EQ(submitLikeTheGame(client, "Bob", 900), 200);

  const auto page = client.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'none'"),
            std::string::npos);
  // The name "Ann <3" has to appear with "<" escaped; Ann's row comes before Bob's because 1500
  // outranks 900.
  const std::size_t ann = page->body.find("<td class=\"name\">Ann &lt;3</td>");
  const std::size_t bob = page->body.find("<td class=\"name\">Bob</td>");
  ASSERT_NE(ann, std::string::npos) << page->body;
  ASSERT_NE(bob, std::string::npos);
  EXPECT_LT(ann, bob);

  const auto json = client.Get("/scores.json");
  ASSERT_TRUE(json);
  EXPECT_EQ(json->get_header_value("Content-Type"), "application/json");
  EXPECT_NE(json->body.find("{\"rank\":1,\"name\":\"Ann \\u003c3\",\"score\":1500,"),
            std::string::npos)
      << json->body;
}

TEST_F(HttpServerTest, AnUnchangedBoardIsAnsweredNotModified) {
  ASSERT_EQ(submitLikeTheGame(client, "Ann", 10), 200);
  for (const char* path : {"/", "/scores.json"}) {
    const auto first = client.Get(path);
    ASSERT_TRUE(first);
    const std::string tag = first->get_header_value("ETag");
    EXPECT_EQ(first->get_header_value("Cache-Control"), "no-cache") << path;
    ASSERT_FALSE(tag.empty()) << path;

    // The If-None-Match list holds an unknown tag before the real one, so the server has to match
    // any tag in the list, not just the first; a 304 carries no body.
    const auto again = client.Get(path, {{"If-None-Match", "\"other\", " + tag}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 304) << path;
    EXPECT_TRUE(again->body.empty()) << path;
  }
  const std::string before = client.Get("/")->get_header_value("ETag");
  ASSERT_EQ(submitLikeTheGame(client, "Bob", 20), 200);
  // The tag from before the new score no longer matches, so the full board comes back with a new
  // tag.
  const auto changed = client.Get("/", {{"If-None-Match", before}});
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->status, 200);
  EXPECT_NE(changed->get_header_value("ETag"), before);
  EXPECT_NE(changed->body.find("Bob"), std::string::npos);
}

TEST_F(HttpServerTest, RefusalsAreExplainedInPlainText) {
  // Letters outside the symbol alphabet give 400, a well-formed inf with a token never issued
  // gives 403, a bare path gives 400, over-long queries give 414 whether or not the HTTP library
  // read them whole, and neither unknown paths nor the database file's name are served.
  const std::pair<std::string, int> cases[] = {
      {"/cgi/version.pl?hs&prg=Vantorix&inf=GARBAGE!", 400},
      {"/cgi/version.pl?hs&prg=Vantorix&inf=" + gameInf("Ann", 1, "not-a-token"), 403},
      {"/cgi/version.pl", 400},
      {"/cgi/version.pl?version&prg=Vantorix&" + std::string(3000, 'x'), 414},
      // Past what the HTTP library reads at all.
      {"/cgi/version.pl?version&prg=Vantorix&" + std::string(9000, 'x'), 414},
      {"/cgi/other.pl", 404},
      {"/scores.db", 404},
  };
  for (const auto& [target, status] : cases) {
    const auto answer = client.Get(target);
    // Targets are cut to 60 characters so the 9000-byte query does not flood a failure message.
    ASSERT_TRUE(answer) << target.substr(0, 60);
    EXPECT_EQ(answer->status, status) << target.substr(0, 60);
    EXPECT_EQ(answer->get_header_value("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_FALSE(answer->body.empty());
  }
  // None of the refused requests stored anything, and the server still takes an ordinary
  // submission afterwards.
  EXPECT_EQ(server.store().scoreCount(), 0);
  // The server is still there.
  EXPECT_EQ(submitLikeTheGame(client, "Ann", 1), 200);
}

TEST(HttpServerLimits, TokensPerAddressAreLimitedWithTheReason) {
  TempFolder folder;
  // The 2 given here is the number of tokens the third request exceeds and the refusal's text
  // names.
  InProcessServer server(folder.path() / "scores.db", '7', {}, 2);
  httplib::Client client = clientFor(server);
  const std::string version = "/cgi/version.pl?version&prg=Vantorix";
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(client.Get(version)->status, 200) << i;
  const auto refused = client.Get(version);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 429);
  EXPECT_EQ(refused->get_header_value("Retry-After"), "30");
  EXPECT_NE(refused->body.find("2 tokens a minute"), std::string::npos) << refused->body;
  // The refused request issued no token.
  EXPECT_EQ(server.store().tokenCount(), 2);

  // Another address is not held back.
  testing::RawConnection other("127.0.0.2", server.port());
  other.send("GET " + version + " HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(testing::statusOf(other.readAnswer(5)), 200);
}

TEST(HttpServerLimits, LiveTokensAreLimitedWithTheReason) {
  TempFolder folder;
  StoreLimits limits;
  // With one live token allowed, a second version request is refused while the first token is
  // still unused.
  limits.maxLiveTokens = 1;
  InProcessServer server(folder.path() / "scores.db", '7', {}, 0, limits);
  httplib::Client client = clientFor(server);
  ASSERT_EQ(client.Get("/cgi/version.pl?version&prg=Vantorix")->status, 200);
  const auto refused = client.Get("/cgi/version.pl?version&prg=Vantorix");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 429);
  EXPECT_NE(refused->body.find("unused tokens"), std::string::npos) << refused->body;
}

TEST_F(HttpServerTest, HealthSaysTheStorageIsWritableAndCounts) {
  ASSERT_EQ(submitLikeTheGame(client, "Ann", 10), 200);
  ASSERT_EQ(submitLikeTheGame(client, "Ann", 20), 200);
  ASSERT_EQ(client.Get("/cgi/version.pl?version&prg=Vantorix")->status, 200);
  const auto health = client.Get("/health");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  // Ann's two scores count as two scores but one player; the version request made last left its
  // token unused, so one is live.
  EXPECT_EQ(health->body,
            "{\"status\":\"ok\",\"storage\":\"writable\",\"scores\":2,\"players\":1,"
            "\"live_tokens\":1}\n");
}

TEST(HttpServerStorage, AFullDatabaseIsAnswered503WithTheReason) {
  TempFolder folder;
  StoreLimits limits;
  // With a 64 KiB cap and a 120-byte free text on each submission the database fills quickly; the
  // 2000 passes only bound the loop if it never fills.
  limits.maxDatabaseBytes = 64 * 1024;
  InProcessServer server(folder.path() / "scores.db", '7', {}, 0, limits);
  httplib::Client client = clientFor(server);
  std::string lastBody;
  int status = 200;
  int stored = 0;
  for (int i = 0; i < 2000 && status == 200; ++i) {
    const auto version = client.Get("/cgi/version.pl?version&prg=Vantorix");
    ASSERT_TRUE(version);
    status = version->status;
    lastBody = version->body;
    // Either request may be the one refused, so the loop stops at the first status other than 200
    // and keeps that body.
    if (status != 200)
      break;
    const auto answer = client.Get("/cgi/version.pl?hs&prg=Vantorix&inf=" +
                                   gameInf("Player " + std::to_string(i), i, tokenOf(version->body),
                                           '7', std::string(120, 'x')));
    ASSERT_TRUE(answer);
    status = answer->status;
    lastBody = answer->body;
    stored += status == 200 ? 1 : 0;
    if (status != 200) {
      EXPECT_EQ(answer->get_header_value("Retry-After"), "30");
    }
  }
  EXPECT_GT(stored, 0);
  EXPECT_EQ(status, 503);
  EXPECT_NE(lastBody.find("the score database is full"), std::string::npos) << lastBody;
  // The refused submission stored nothing: the count equals the submissions answered 200.
  EXPECT_EQ(server.store().scoreCount(), stored);

  const auto health = client.Get("/health");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 503);
  // Health reports the same reason with 503, while the board itself is still shown.
  EXPECT_NE(health->body.find("\"storage\":\"the score database is full\""), std::string::npos)
      << health->body;
  // The board is still shown.
  EXPECT_EQ(client.Get("/")->status, 200);
}

// About two thousand games sending their scores at once, each with its own
// connection: every one is stored, none twice.
TEST_F(HttpServerTest, LoadTwoThousandSubmissionsLoseNothing) {
  // Four threads of 500 give 2000 submissions; sender s, submission i uses name "P<s>-<i>" and
  // score s*500+i, for example "P2-17" scores 1017.
  constexpr int Senders = 4;
  constexpr int PerSender = 500;
  std::atomic<int> failures{0};
  std::vector<std::thread> senders;
  for (int s = 0; s < Senders; ++s) {
    senders.emplace_back([&, s] {
      // Each thread has its own client, so every sender uses its own connection.
      httplib::Client own = clientFor(server);
      for (int i = 0; i < PerSender; ++i) {
        std::string name(1, 'P');
        name.append(std::to_string(s)).append("-").append(std::to_string(i));
        if (submitLikeTheGame(own, name, s * PerSender + i) != 200)
          ++failures;
      }
    });
  }
  for (std::thread& sender : senders)
    sender.join();
  EXPECT_EQ(failures, 0);

  const auto scores = server.store().allScores();
  ASSERT_EQ(scores.size(), static_cast<std::size_t>(Senders * PerSender));
  std::set<std::string> names;
  for (const StoredScore& score : scores) {
    names.insert(score.name);
    // The sender is read from the single digit after "P" and the index from after the "-", which
    // works while Senders stays below ten.
    const int sender = score.name[1] - '0';
    const int index = std::stoi(score.name.substr(3));
    EXPECT_EQ(score.score, sender * PerSender + index) << score.name;
  }
  EXPECT_EQ(names.size(), static_cast<std::size_t>(Senders * PerSender));
  // The highest score is 3*500+499 = 1999.
  EXPECT_EQ(server.store().leaderboard(5).front().score, Senders * PerSender - 1);
}

}  // namespace
}  // namespace scoreserver
