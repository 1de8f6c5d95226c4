// The connections under abuse: slow, idle and flooding clients from one
// address must not keep the server from another. Loopback only, bounded.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "online/score_record.h"
#include "test_support.h"

namespace scoreserver {
namespace {

using testing::gameInf;
using testing::InProcessServer;
using testing::RawConnection;
using testing::statusOf;
using testing::TempFolder;
using testing::tokenOf;

// Another machine, as the server sees it.
constexpr const char* Attacker = "127.0.0.2";

ServingLimits quickLimits() {
  ServingLimits limits;
  limits.requestTimeout = std::chrono::seconds(2);
  return limits;
}

int submitFromLoopback(int port, const std::string& name) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(5, 0);
  client.set_read_timeout(5, 0);
  const auto version = client.Get("/cgi/version.pl?version&prg=Vantorix");
  if (!version || version->status != 200)
    return -1;
  const auto stored = client.Get("/cgi/version.pl?hs&prg=Vantorix&inf=" +
                                 gameInf(name, 100, tokenOf(version->body)));
  return stored ? stored->status : -1;
}

TEST(Serving, TwoHundredSlowAndIdleConnectionsDoNotKeepOthersOut) {
  TempFolder folder;
  const ServingLimits limits = quickLimits();
  InProcessServer server(folder.path() / "scores.db", '7', limits);

  // Half send nothing; half trickle an endless head, a line every 200 ms.
  std::vector<std::unique_ptr<RawConnection>> idle;
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 100; ++i) {
    idle.push_back(std::make_unique<RawConnection>(Attacker, server.port()));
    slow.push_back(std::make_unique<RawConnection>(Attacker, server.port()));
    slow.back()->send("GET / HTTP/1.1\r\n");
  }
  std::atomic<bool> done{false};
  std::thread trickle([&] {
    for (int line = 0; !done && line < 100; ++line) {
      for (auto& connection : slow)
        connection->send("X-" + std::to_string(line) + ": y\r\n");
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });

  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(submitFromLoopback(server.port(), "Ann" + std::to_string(i)), 200) << i;

  // The attacker's address got its share of connections and no more; each
  // slow request was cut off at its deadline although it kept sending.
  int refusedAtOnce = 0;
  int cutOff = 0;
  for (auto& connection : slow) {
    const int status = statusOf(connection->readAnswer(limits.requestTimeout.count() / 1000.0 + 5));
    refusedAtOnce += status == 503 ? 1 : 0;
    cutOff += status == 408 ? 1 : 0;
  }
  done = true;
  trickle.join();
  for (auto& connection : idle) {
    const int status = statusOf(connection->readAnswer(0.1));
    refusedAtOnce += status == 503 ? 1 : 0;
  }
  EXPECT_EQ(200 - refusedAtOnce, static_cast<int>(limits.maxConnectionsPerAddress));
  EXPECT_GT(cutOff, 0);
  EXPECT_EQ(server.store().scoreCount(), 5);
}

TEST(Serving, AHeaderFloodIsRefusedWithoutGrowingTheServer) {
  TempFolder folder;
  InProcessServer server(folder.path() / "scores.db", '7', quickLimits());
  const std::size_t before = testing::residentBytes();

  struct Case {
    std::string name;
    std::string start;
    std::string repeated;
  };
  const Case cases[] = {
      {"many small headers", "GET / HTTP/1.1\r\nHost: x\r\n", "X-a: b\r\n"},
      {"one endless header", "GET / HTTP/1.1\r\nX-a: ", std::string(4096, 'b')},
      {"an endless request line", "GET /", std::string(4096, 'a')},
  };
  for (const Case& c : cases) {
    RawConnection flood(Attacker, server.port());
    flood.send(c.start);
    // Up to 32 MB, until the answer comes or the server stops taking bytes.
    std::string chunk;
    while (chunk.size() < 64 * 1024)
      chunk += c.repeated;
    for (std::size_t sent = 0; sent < 32U << 20; sent += chunk.size()) {
      if (!flood.send(chunk) || !flood.readAvailable() || !flood.received().empty())
        break;
    }
    const int status = statusOf(flood.readAnswer(10));
    EXPECT_TRUE(status == 431 || status == 414) << c.name << ": " << status;
  }
  EXPECT_LT(testing::residentBytes(), before + (16U << 20));
  EXPECT_EQ(submitFromLoopback(server.port(), "Ann"), 200);
}

TEST(Serving, OneConnectionCarriesManyRequestsAndRequestsSentTogether) {
  TempFolder folder;
  InProcessServer server(folder.path() / "scores.db", '7', quickLimits());
  RawConnection connection("127.0.0.1", server.port());
  const std::string request = "GET /scores.json HTTP/1.1\r\nHost: x\r\n\r\n";
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(connection.send(request)) << i;
    const std::string answer = connection.readAnswer(5);
    ASSERT_EQ(statusOf(answer), 200) << i;
    EXPECT_EQ(answer.find("Connection: close"), std::string::npos) << i;
  }
  // Three at once, answered in order on the same connection; the last one
  // asks to close.
  ASSERT_TRUE(connection.send(request + "GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n" +
                              "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
  EXPECT_EQ(statusOf(connection.readAnswer(5)), 200);
  EXPECT_EQ(statusOf(connection.readAnswer(5)), 404);
  const std::string last = connection.readAnswer(5);
  EXPECT_EQ(statusOf(last), 200);
  EXPECT_NE(last.find("Connection: close"), std::string::npos);
}

TEST(Serving, TheTotalConnectionCapHoldsAcrossAddresses) {
  TempFolder folder;
  ServingLimits limits = quickLimits();
  limits.maxConnections = 6;
  limits.maxConnectionsPerAddress = 4;
  InProcessServer server(folder.path() / "scores.db", '7', limits);
  std::vector<std::unique_ptr<RawConnection>> open;
  for (const char* from : {"127.0.0.2", "127.0.0.3"}) {
    for (int i = 0; i < 5; ++i)
      open.push_back(std::make_unique<RawConnection>(from, server.port()));
  }
  int refused = 0;
  for (auto& connection : open)
    refused += statusOf(connection->readAnswer(0.3)) == 503 ? 1 : 0;
  // One over the per-address cap from the first address, then the total.
  EXPECT_EQ(refused, 4);
  open.clear();
  // Closed connections are given back.
  for (int i = 0; i < 20 && submitFromLoopback(server.port(), "Ann") != 200; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(server.store().scoreCount(), 1);
}

}  // namespace
}  // namespace scoreserver
