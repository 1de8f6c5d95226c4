#pragma once
// Stand-in web servers on a free loopback port for the game's online tests:
// one answers each connection with the next of a list of scripted replies (or
// holds it open without a word, or answers late, or pours out a body too long
// to read), and remembers what was asked.
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace online_testing {

class ScriptedHttpServer {
 public:
  // A reply that never comes: the connection is held open until the end.
  static inline const std::string Stall = "<stall>";

  explicit ScriptedHttpServer(std::vector<std::string> replies);
  ~ScriptedHttpServer();
  ScriptedHttpServer(const ScriptedHttpServer&) = delete;
  ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

  // "127.0.0.1:port", as the settings file names a server.
  std::string address() const;
  // The request lines ("GET /... HTTP/1.1") in the order they came.
  std::vector<std::string> requestLines() const;
  int connections() const { return connections_; }

  // A whole reply with the status line and the body.
  static std::string reply(const std::string& status, const std::string& body);
  // "200 OK" and the body.
  static std::string ok(const std::string& body) { return reply("200 OK", body); }
  // `reply` once the request has waited `seconds` (the connections after it
  // wait too).
  static std::string later(double seconds, const std::string& reply);
  // "200 OK" and a body of `bodyBytes` "x" characters, sent piece by piece
  // for as long as the client keeps reading; its length is announced in the
  // head or not.
  static std::string flood(std::size_t bodyBytes, bool announced);
  // The body bytes of floods that the client took off the connection, or
  // that were on their way when it hung up.
  std::size_t floodedBytes() const { return floodedBytes_; }

 private:
  void serve();
  void pour(int client, std::size_t bodyBytes, bool announced);

  std::vector<std::string> replies_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::atomic<std::size_t> floodedBytes_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> requestLines_;
  std::thread thread_;
};

// A loopback port on which nothing listens.
int closedPort();

// The start of the request line that carries a score, as the score server
// reads it; the score record follows.
inline const std::string SubmissionStart = "GET /cgi/version.pl?hs&prg=Vantorix&inf=";

}  // namespace online_testing
