/*
 * Tests THttpClient::Get against servers on the loopback interface. LocalServer serves one
 * connection from its own thread and records the request line it received, either sending a fixed
 * reply or holding the connection silent until it is destroyed. The cases cover a good reply, an
 * error status, a stalled server, a request abandoned through a shared flag, a closed port, a
 * non-HTTP scheme, and replies around the body cap, which use the scripted server from the
 * loopback support code.
 */
#include "platform/http.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "online/loopback_http.h"

namespace {

// A one-connection HTTP server on a free local port that answers with a
// fixed reply, or holds the connection open without a word.
class LocalServer {
 public:
  // The value-initialised address has port 0, so bind lets the system pick a free port, which
  // getsockname then reads back.
  explicit LocalServer(std::string reply, bool silent = false) : reply_(std::move(reply)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    listen(listener_, 1);
    // The thread accepts exactly one client and reads its request once, keeping the text up to the
    // first CRLF.
    thread_ = std::thread([this, silent] {
      const int client = accept(listener_, nullptr, nullptr);
      if (client < 0)
        return;
      char request[4096];
      const ssize_t got = recv(client, request, sizeof request - 1, 0);
      if (got > 0) {
        const std::string text(request, static_cast<std::size_t>(got));
        // The test thread reads the request line while this thread writes it, hence the lock.
        std::lock_guard<std::mutex> lock(mutex_);
        requestLine_ = text.substr(0, text.find("\r\n"));
      }
      if (!silent) {
        send(client, reply_.data(), reply_.size(), MSG_NOSIGNAL);
      } else {
        // A silent server holds the connection open, checking every 10 ms for the destructor's
        // stop flag.
        while (!stop_)
          usleep(10000);
      }
      close(client);
    });
  }
  // The stop flag ends a silent wait; shutting down the listener makes an accept still waiting
  // fail, so the thread also ends when no client ever came, as with the unasked server below.
  ~LocalServer() {
    stop_ = true;
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    thread_.join();
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::string requestLine() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requestLine_;
  }

 private:
  std::string reply_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::string requestLine_;
};

}  // namespace

TEST(Http, GetAnswersTheBody) {
  LocalServer server("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nOK|1|2|3|4");
  // The reply says HTTP/1.0, but the request line must still read HTTP/1.1.
  const THttpResult result = THttpClient().Get(server.url("/cgi/version.pl?v=1"));
  EXPECT_TRUE(result.Ok) << result.Error;
  EXPECT_EQ(result.Status, 200);
  EXPECT_EQ(result.Body, "OK|1|2|3|4");
  EXPECT_EQ(server.requestLine(), "GET /cgi/version.pl?v=1 HTTP/1.1");
}

TEST(Http, AnErrorStatusIsAFailure) {
  LocalServer server("HTTP/1.0 404 Not Found\r\nContent-Length: 4\r\n\r\ngone");
  const THttpResult result = THttpClient().Get(server.url("/missing"));
  EXPECT_FALSE(result.Ok);
  EXPECT_EQ(result.Status, 404);
  // The error text must carry the status code.
  EXPECT_NE(result.Error.find("404"), std::string::npos);
}

TEST(Http, AServerThatNeverAnswersTimesOut) {
  LocalServer server("", true);
  THttpClient client;
  client.TotalTimeoutSeconds = 0.5;
  const THttpResult result = client.Get(server.url("/stall"));
  EXPECT_FALSE(result.Ok);
  // A status of 0 means no reply was ever read.
  EXPECT_EQ(result.Status, 0);
  EXPECT_FALSE(result.Error.empty());
}

// The game abandons a request when it ends: the request gives up although
// neither time-out has come, says why, and one asked for afterwards never
// goes out.
TEST(Http, AnAbandonedRequestEndsAndSaysSo) {
  std::atomic<bool> abandon{false};
  THttpClient client;
  // Both time-outs are a minute, so within the test only the abandon flag can end the request.
  client.ConnectTimeoutSeconds = 60;
  client.TotalTimeoutSeconds = 60;
  client.Abandon = &abandon;
  LocalServer stalled("", true);
  // Waits up to 1000 times 10 ms for the request to reach the server, then raises the flag while
  // Get is blocked.
  std::thread player([&] {
    for (int wait = 0; wait < 1000 && stalled.requestLine().empty(); ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    abandon = true;
  });
  const THttpResult result = client.Get(stalled.url("/stall"));
  player.join();
  EXPECT_EQ(stalled.requestLine(), "GET /stall HTTP/1.1");
  EXPECT_FALSE(result.Ok);
  EXPECT_EQ(result.Error, "the request was abandoned");

  // The flag stays raised, so this Get fails at once and the server never sees a request line.
  LocalServer unasked("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nOK");
  const THttpResult after = client.Get(unasked.url("/later"));
  EXPECT_FALSE(after.Ok);
  EXPECT_EQ(after.Error, "the request was abandoned");
  EXPECT_EQ(unasked.requestLine(), "");
}

TEST(Http, NoServerIsAFailure) {
  int port = 0;
  {
    LocalServer probe("HTTP/1.0 200 OK\r\n\r\n");
    port = std::stoi(probe.url("").substr(17));
    // Serves the probe's one connection, so once the block ends nothing listens on that port.
    THttpClient().Get(probe.url("/"));
  }
  const THttpResult result = THttpClient().Get("http://127.0.0.1:" + std::to_string(port) + "/");
  EXPECT_FALSE(result.Ok);
  EXPECT_FALSE(result.Error.empty());
}

TEST(Http, OnlyHttpSchemesAreFetched) {
  // A file URL is refused outright, with nothing read into the body.
  const THttpResult result = THttpClient().Get("file:///etc/passwd");
  EXPECT_FALSE(result.Ok);
  EXPECT_TRUE(result.Body.empty());
}

// A reply is a line or two; anything past the cap is a broken or hostile
// server, and the request fails as soon as the cap is passed, whether the
// length was announced or the body just keeps coming.
TEST(Http, AReplyLongerThanTheCapFailsWithoutBeingReadToTheEnd) {
  using online_testing::ScriptedHttpServer;
  // 64 << 20 is 67108864 bytes, far beyond the cap.
  constexpr std::size_t Huge = 64U << 20;
  struct Case {
    const char* what;
    std::size_t bodyBytes;
    bool announced;
    bool ok;
  };
  const Case cases[] = {
      {"exactly the cap, announced", THttpClient().MaxBodyBytes, true, true},
      {"exactly the cap, not announced", THttpClient().MaxBodyBytes, false, true},
      {"one byte over, announced", THttpClient().MaxBodyBytes + 1, true, false},
      {"one byte over, not announced", THttpClient().MaxBodyBytes + 1, false, false},
      {"a flood, announced", Huge, true, false},
      {"a flood, not announced", Huge, false, false},
  };
  EXPECT_EQ(THttpClient().MaxBodyBytes, 4096U);
  for (const Case& c : cases) {
    // Each case scripts one reply of bodyBytes 'x' characters, with or without a Content-Length
    // header.
    ScriptedHttpServer server({ScriptedHttpServer::flood(c.bodyBytes, c.announced)});
    const THttpResult result = THttpClient().Get("http://" + server.address() + "/");
    EXPECT_EQ(result.Ok, c.ok) << c.what << ": " << result.Error;
    if (c.ok) {
      EXPECT_EQ(result.Body, std::string(c.bodyBytes, 'x')) << c.what;
    } else {
      EXPECT_TRUE(result.Body.empty()) << c.what;
      // The error must name the 4096-byte cap.
      EXPECT_NE(result.Error.find("4096"), std::string::npos) << c.what << ": " << result.Error;
      // What the loopback's buffers hold is sent before the client hangs up;
      // the rest never leaves the server.
      EXPECT_LT(server.floodedBytes(), Huge / 4) << c.what;
    }
  }
}
