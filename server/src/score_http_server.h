#pragma once
// The score script and the leaderboard on HTTP:
//   GET /cgi/version.pl?...  the game's version request and score submission
//   GET /                    the leaderboard page
//   GET /scores.json         the leaderboard as JSON
//   POST /replays            a replay to run again for a verified time
//   GET /tracks.json         the verified times of each track as JSON
//   GET /tracks/N/replays?laps=L  one track's verified times with their replays
//   GET /replays/ID          a kept replay's bytes, by its time's id
//   GET /health              whether scores can be stored, and the counts
#include <httplib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "http_connections.h"
#include "replay_verifier.h"
#include "request_limits.h"
#include "score_store.h"

namespace scoreserver {

class ScoreHttpServer {
 public:
  // `tokensPerMinute` limits the tokens one address gets; 0 for no limit.
  ScoreHttpServer(ScoreStore& store, char key, const ServingLimits& limits = {},
                  std::int64_t tokensPerMinute = 0);
  ScoreHttpServer(const ScoreHttpServer&) = delete;
  ScoreHttpServer& operator=(const ScoreHttpServer&) = delete;

  // Verifies replays with the race files of the game folder; without it
  // POST /replays is answered 501. Call before run(). Throws
  // std::runtime_error naming the file when the race pictures cannot be read.
  void verifyReplays(const std::filesystem::path& gameFolder, const VerifierLimits& limits = {});

  // Binds to the address and port (0: any free one) and answers the port.
  // Throws std::runtime_error when it cannot.
  int bind(const std::string& address, int port);
  // Serves until stop(); answers false when it could not serve at all.
  bool run();
  void stop();
  bool running() const { return connections_.running(); }

 private:
  // The HTTP library parses a request and routes it to the handlers; the
  // connections themselves are this server's own (http_connections.h).
  class Router : public httplib::Server {
   public:
    using httplib::Server::process_request;
  };

  ConnectionAnswer answer(std::string_view request, const ClientAddress& client, bool last);
  // Hands a checked upload to the verifier; the answer comes when it is run.
  void queueReplay(ReplayUpload upload, const std::string& address, bool close,
                   const std::function<void(ConnectionAnswer)>& reply);
  enum class BoardKind { Page, ScoresJson, TracksJson };
  // A board, made again only when the database has changed since it was
  // last made (where the store can tell).
  std::string board(BoardKind kind);

  void logRefusal(int status, const std::string& address, std::string_view reason);

  ScoreStore& store_;
  std::mutex boardMutex_;
  std::optional<std::int64_t> boardVersion_;
  std::string boardPage_;
  std::string boardJson_;
  std::string tracksJson_;
  char key_;
  RefusalLog log_;
  AddressRateLimiter tokenRate_;
  // Replays from one address; made with the verifier.
  std::unique_ptr<AddressRateLimiter> replayRate_;
  Router router_;
  HttpConnections connections_;
  // Declared after the connections, so it stops (and hands back what it
  // holds) while they are still there to take the answers.
  std::unique_ptr<ReplayVerifier> verifier_;
};

}  // namespace scoreserver
