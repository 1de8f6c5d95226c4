// GET /tracks/N/replays and GET /replays/ID: what is refused, and the limits
// every request has holding for them too. Loopback only, bounded.
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>
#include <vector>

#include "test_support.h"

namespace scoreserver {
namespace {

using testing::InProcessServer;
using testing::RawConnection;
using testing::statusOf;
using testing::TempFolder;

// Another machine, as the server sees it.
constexpr const char* Attacker = "127.0.0.2";

class ReplayServing : public ::testing::Test {
 protected:
  ReplayServing() {
    VerifiedTime time{"Ann", std::string(64, 'a'), 1, 3, 1, 9000, 2900};
    // The first piece holds a NUL byte, so the length-taking string constructor is needed to keep
    // all six bytes.
    time.replay = std::string("VXR1\0\xff", 6) + std::string(500, 'r');
    time.lapTimes = {3100, 2900, 3000};
    // Throws so that no test runs without the stored time.
    if (server.store().storeVerified(time, 1'700'000'000) != SubmitOutcome::Stored)
      throw std::runtime_error("the time was not stored");
    // The id is read back from the track board, so the paths name a time that really exists.
    id = server.store().trackBoard(1, 3, 1).entries.at(0).timeId;
  }

  static ServingLimits limits() {
    ServingLimits limits;
    limits.requestTimeout = std::chrono::seconds(2);
    // Three per address: the limits test fills exactly these with idle connections.
    limits.maxConnectionsPerAddress = 3;
    return limits;
  }

  TempFolder folder;
  InProcessServer server{(folder.path() / "scores.db").string(), '7', limits()};
  std::int64_t id = 0;
};

TEST_F(ReplayServing, MalformedAndUnknownAsksAreRefusedWithTheReason) {
  // An id far past the only stored one, so it must be unknown and answered 404.
  const std::string big = std::to_string(id + 1000);
  // Refused as malformed: leading zeros, exponent form, overflow, an empty id and any query on a
  // replay path. A listing needs exactly one numeric laps value and nothing more. laps 0 and 256
  // are refused, track 0 is malformed, and track 26 is unknown.
  const std::pair<std::string, int> cases[] = {
      {"/replays/" + std::to_string(id), 200},
      {"/replays/" + big, 404},
      {"/replays/abc", 400},
      {"/replays/0", 400},
      {"/replays/-1", 400},
      {"/replays/0" + std::to_string(id), 400},
      {"/replays/1e3", 400},
      {"/replays/99999999999999999999", 400},
      {"/replays/", 400},
      {"/replays/" + std::to_string(id) + "?x=1", 400},
      {"/replays/" + std::to_string(id) + "/more", 404},
      {"/tracks/1/replays?laps=3", 200},
      {"/tracks/1/replays?laps=5", 200},
      {"/tracks/1/replays", 400},
      {"/tracks/1/replays?laps=0", 400},
      {"/tracks/1/replays?laps=256", 400},
      {"/tracks/1/replays?laps=x", 400},
      {"/tracks/1/replays?laps=3&laps=5", 400},
      {"/tracks/1/replays?laps=3&sort=name", 400},
      {"/tracks/x/replays?laps=3", 400},
      {"/tracks/0/replays?laps=3", 400},
      {"/tracks/26/replays?laps=3", 404},
  };
  httplib::Client client("127.0.0.1", server.port());
  for (const auto& [target, status] : cases) {
    const auto answer = client.Get(target);
    ASSERT_TRUE(answer) << target;
    EXPECT_EQ(answer->status, status) << target << ": " << answer->body;
    // Every refusal is plain UTF-8 text that starts with its status number and a space.
    if (status != 200) {
      EXPECT_EQ(answer->get_header_value("Content-Type"), "text/plain; charset=utf-8") << target;
      EXPECT_EQ(answer->body.rfind(std::to_string(status) + " ", 0), 0U) << answer->body;
    }
  }
  // A valid lap count with no times gives an empty list, not a 404.
  EXPECT_NE(client.Get("/tracks/1/replays?laps=5")->body.find("\"laps\":5,\"times\":[]"),
            std::string::npos);
}

TEST_F(ReplayServing, AnUnchangedListingIsAnsweredNotModified) {
  httplib::Client client("127.0.0.1", server.port());
  const std::string path = "/tracks/1/replays?laps=3";
  const auto first = client.Get(path);
  ASSERT_TRUE(first);
  const std::string tag = first->get_header_value("ETag");
  ASSERT_FALSE(tag.empty());
  EXPECT_EQ(first->get_header_value("Cache-Control"), "no-cache");
  // Sending the ETag back gets a 304 with an empty body while the listing is unchanged.
  const auto again = client.Get(path, {{"If-None-Match", tag}});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 304);
  EXPECT_TRUE(again->body.empty());

  VerifiedTime faster{"Bob", std::string(64, 'b'), 1, 3, 1, 8000, 2600};
  faster.replay = "another replay";
  // Storing Bob's time of 8000, below Ann's 9000, changes the listing. The old tag no longer
  // matches, and Bob is listed ahead of Ann.
  ASSERT_EQ(server.store().storeVerified(faster, 1'700'000'001), SubmitOutcome::Stored);
  const auto changed = client.Get(path, {{"If-None-Match", tag}});
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->status, 200);
  EXPECT_NE(changed->get_header_value("ETag"), tag);
  EXPECT_LT(changed->body.find("\"Bob\""), changed->body.find("\"Ann\""));
}

// A replay is asked for like any page: the small body cap (not the upload's),
// the head's limits and the connections per address hold for it.
TEST_F(ReplayServing, TheLimitsOfEveryRequestHold) {
  const std::string path = "/replays/" + std::to_string(id);
  struct Case {
    const char* what;
    std::string request;
    int status;
  };
  std::string headers;
  // Seventy extra headers, enough for the server to answer 431.
  for (int i = 0; i < 70; ++i)
    headers += "X-" + std::to_string(i) + ": y\r\n";
  const Case cases[] = {
      {"a plain ask", "GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n", 200},
      {"a body past the cap of requests that are not uploads",
       "GET " + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: 5000\r\n\r\n" +
           std::string(5000, 'x'),
       413},
      {"a post to a replay's address is no upload",
       "POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: 5000\r\n\r\n" +
           std::string(5000, 'x'),
       413},
      {"too many headers", "GET " + path + " HTTP/1.1\r\nHost: x\r\n" + headers + "\r\n", 431},
      {"a listing with too many headers",
       "GET /tracks/1/replays?laps=3 HTTP/1.1\r\nHost: x\r\n" + headers + "\r\n", 431},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case uses its own connection, so one refusal cannot affect the next.
    RawConnection connection(Attacker, server.port());
    connection.send(c.request);
    EXPECT_EQ(statusOf(connection.readAnswer(5)), c.status);
  }

  // The address's connections are taken by idle ones: the next is refused
  // at once, and the idle ones are closed at the request deadline.
  std::vector<std::unique_ptr<RawConnection>> idle;
  // Three idle connections fill the per-address limit of three.
  for (int i = 0; i < 3; ++i)
    idle.push_back(std::make_unique<RawConnection>(Attacker, server.port()));
  RawConnection over(Attacker, server.port());
  over.send("GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n");
  // The fourth connection from the same address is answered 503 at once.
  EXPECT_EQ(statusOf(over.readAnswer(5)), 503);
  // Another address is served meanwhile.
  RawConnection other("127.0.0.3", server.port());
  other.send("GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(statusOf(other.readAnswer(5)), 200);
  for (auto& connection : idle) {
    // The two-second request timeout closes each idle connection within the four-second wait,
    // after which nothing more can be read.
    connection->readAnswer(4);
    EXPECT_FALSE(connection->readAvailable());
  }
}

}  // namespace
}  // namespace scoreserver
