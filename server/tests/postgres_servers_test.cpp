// Two server programs on one PostgreSQL database behave as one server.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "score_store.h"
#include "test_databases.h"
#include "test_support.h"

namespace scoreserver {
namespace {

using testing::Engine;
using testing::gameInf;
using testing::readFile;
using testing::ServerProcess;
using testing::TestDatabase;
using testing::tokenOf;

// Runs two score-server processes on one PostgreSQL test database and talks to them over HTTP. The
// tests check that token use, stored scores, the leaderboard and the live-token cap behave as if
// there were one server, and that the database password never shows in output or answers.
// clientFor, newToken and submit wrap the version.pl queries: a version query yields a token, and
// an hs query spends it on a score. After the requests, the tests reopen the store directly to
// count what was written.
httplib::Client clientFor(const std::string& address) {
  httplib::Client client("http://" + address);
  client.set_connection_timeout(5, 0);
  client.set_read_timeout(20, 0);
  return client;
}

// An empty string stands for a failed request or a non-200 answer, and callers treat it as no
// token.
std::string newToken(httplib::Client& client) {
  const auto version = client.Get("/cgi/version.pl?version&prg=Vantorix");
  return version && version->status == 200 ? tokenOf(version->body) : std::string();
}

int submit(httplib::Client& client, const std::string& name, std::int32_t score,
           const std::string& token) {
  const auto stored =
      client.Get("/cgi/version.pl?hs&prg=Vantorix&inf=" + gameInf(name, score, token));
  // -1 marks a failed request, apart from any HTTP status.
  return stored ? stored->status : -1;
}

class TwoPostgresServers : public ::testing::Test {
 protected:
  TestDatabase database{Engine::Postgres};
  ServerProcess one{database.location(), {"--tokens-per-minute", "0"}};
  ServerProcess two{database.location(), {"--tokens-per-minute", "0"}};
};

TEST_F(TwoPostgresServers, ATokenRacedAcrossBothIsUsedOnce) {
  constexpr int Tokens = 30;
  int stored = 0;
  int used = 0;
  for (int i = 0; i < Tokens; ++i) {
    // The issuing server alternates each round, so both servers issue tokens and both redeem them.
    httplib::Client issuer = clientFor((i % 2 == 0 ? one : two).address());
    const std::string token = newToken(issuer);
    ASSERT_FALSE(token.empty());
    std::atomic<bool> go{false};
    int statuses[2] = {0, 0};
    std::vector<std::thread> racers;
    for (int side = 0; side < 2; ++side) {
      // Both sides spend the same token under the same name, each on a different server, with
      // scores 100 and 101.
      racers.emplace_back([&, side] {
        httplib::Client client = clientFor((side == 0 ? one : two).address());
        // The connection is made before the start, so both requests leave
        // together.
        client.set_keep_alive(true);
        // The health request opens the kept-alive connection before the race starts.
        client.Get("/health");
        // Both threads spin until go is set, so their submissions leave as close together as
        // possible.
        while (!go)
          std::this_thread::yield();
        statuses[side] = submit(client, "P" + std::to_string(i), 100 + side, token);
      });
    }
    go = true;
    for (std::thread& racer : racers)
      racer.join();
    for (const int status : statuses) {
      // Each round must give exactly one 200 and one 409. A double store or a double refusal would
      // leave the totals off Tokens.
      stored += status == 200;
      used += status == 409;
    }
  }
  EXPECT_EQ(stored, Tokens);
  EXPECT_EQ(used, Tokens);
  const auto store = openScoreStore(database.location(), 3600);
  // Reading the database directly confirms one row per token.
  EXPECT_EQ(store->scoreCount(), Tokens);
}

TEST_F(TwoPostgresServers, ConcurrentSubmissionsAreEachStoredOnceAndBothShowOneBoard) {
  constexpr int Clients = 4;
  constexpr int Each = 40;
  std::atomic<int> answered{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < Clients; ++c) {
    clients.emplace_back([&, c] {
      httplib::Client client = clientFor((c % 2 == 0 ? one : two).address());
      client.set_keep_alive(true);
      for (int i = 0; i < Each; ++i) {
        // A token from one server, used on the other as often as not.
        httplib::Client other = clientFor(((c + i) % 2 == 0 ? one : two).address());
        const std::string token = newToken(other);
        // i % 10 gives each client ten names, 40 in all. The score c * 1000 + i is different for
        // every submission.
        if (submit(client, "C" + std::to_string(c) + "-" + std::to_string(i % 10), c * 1000 + i,
                   token) == 200)
          ++answered;
      }
    });
  }
  for (std::thread& client : clients)
    client.join();
  EXPECT_EQ(answered, Clients * Each);

  const auto store = openScoreStore(database.location(), 3600);
  const std::vector<StoredScore> scores = store->allScores();
  ASSERT_EQ(scores.size(), static_cast<std::size_t>(Clients * Each));
  std::set<std::int32_t> distinct;
  for (const StoredScore& score : scores)
    distinct.insert(score.score);
  // Distinct scores show that no submission was stored twice.
  EXPECT_EQ(distinct.size(), scores.size());

  // Each player's best is the last of their ten names' scores.
  httplib::Client first = clientFor(one.address());
  httplib::Client second = clientFor(two.address());
  const auto boardOne = first.Get("/scores.json");
  const auto boardTwo = second.Get("/scores.json");
  ASSERT_TRUE(boardOne && boardTwo);
  EXPECT_EQ(boardOne->body, boardTwo->body);
  // Equal bodies and ETags show both servers build the board from the same data.
  EXPECT_EQ(boardOne->get_header_value("ETag"), boardTwo->get_header_value("ETag"));
  EXPECT_NE(boardOne->body.find("\"C3-9\""), std::string::npos);
  // One board row per name, 40. The top is client 3's last score, 3000 + 40 - 1 = 3039.
  EXPECT_EQ(store->leaderboard(100).size(), static_cast<std::size_t>(Clients * 10));
  EXPECT_EQ(store->leaderboard(1).front().score, 3000 + Each - 1);
}

TEST(PostgresServers, TheLiveTokenCapHoldsAcrossBoth) {
  TestDatabase database(Engine::Postgres);
  const std::vector<std::string> options{"--tokens-per-minute", "0", "--max-live-tokens", "6"};
  ServerProcess one(database.location(), options);
  ServerProcess two(database.location(), options);
  httplib::Client first = clientFor(one.address());
  httplib::Client second = clientFor(two.address());
  // Three tokens from each server fill the shared cap of six, so another token from either server
  // is refused with 429.
  for (int i = 0; i < 3; ++i) {
    ASSERT_FALSE(newToken(first).empty());
    ASSERT_FALSE(newToken(second).empty());
  }
  for (httplib::Client* client : {&first, &second}) {
    const auto refused = client->Get("/cgi/version.pl?version&prg=Vantorix");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 429);
  }
}

TEST(PostgresServers, ThePasswordIsNeverShown) {
  TestDatabase database(Engine::Postgres);
  const std::string password = testing::TestPostgres::instance().password();
  ServerProcess server(database.location());
  httplib::Client client = clientFor(server.address());
  // A refusal and the health answer write to the output or the page.
  client.Get("/cgi/version.pl?hs&prg=Vantorix&inf=AAAAAAAA");
  const auto health = client.Get("/health");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200) << health->body;
  EXPECT_EQ(health->body.find(password), std::string::npos);
  const std::string listening = server.process().waitForOutputLine("listening", 5);
  // The listening line shows the user:***@host form, with the password masked.
  EXPECT_NE(listening.find(":***@127.0.0.1"), std::string::npos) << listening;
  EXPECT_EQ(listening.find(password), std::string::npos) << listening;
  const std::string errors = server.errors();
  EXPECT_NE(errors.find("refused 400"), std::string::npos) << errors;
  EXPECT_EQ(errors.find(password), std::string::npos) << errors;

  // A wrong password ends the start with the reason, and without either.
  testing::TempFolder folder;
  std::string wrong = database.location();
  const std::string wrongPassword = "Wr0ng" + password;
  // Swaps the password inside the location for a different one, so the database refuses the login.
  wrong.replace(wrong.find(password), password.size(), wrongPassword);
  testing::ChildProcess refused({VANTORIX_SCORE_SERVER, "--port", "0", "--database", wrong},
                                folder.path() / "out.txt", folder.path() / "err.txt");
  // The server must exit with status 1 within 30 seconds. Its message must mask the wrong password
  // as well.
  EXPECT_EQ(refused.wait(30), 1);
  const std::string said =
      readFile(folder.path() / "err.txt") + readFile(folder.path() / "out.txt");
  EXPECT_NE(said.find("cannot open the database postgresql://vantorix:***@"), std::string::npos)
      << said;
  EXPECT_NE(said.find("password authentication failed"), std::string::npos) << said;
  EXPECT_EQ(said.find(wrongPassword), std::string::npos) << said;
}

}  // namespace
}  // namespace scoreserver
