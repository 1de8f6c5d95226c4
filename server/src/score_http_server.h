#pragma once
// The score script and the leaderboard on HTTP:
//   GET /cgi/version.pl?...  the game's version request and score submission
//   GET /                    the leaderboard page
//   GET /scores.json         the leaderboard as JSON
#include <httplib.h>

#include <string>

#include "score_store.h"

namespace scoreserver {

class ScoreHttpServer {
 public:
  ScoreHttpServer(ScoreStore& store, char key);
  ScoreHttpServer(const ScoreHttpServer&) = delete;
  ScoreHttpServer& operator=(const ScoreHttpServer&) = delete;

  // Binds to the address and port (0: any free one) and answers the port.
  // Throws std::runtime_error when it cannot.
  int bind(const std::string& address, int port);
  // Serves until stop(); answers false when it could not serve at all.
  bool run();
  void stop();
  bool running() const { return server_.is_running(); }

 private:
  ScoreStore& store_;
  char key_;
  httplib::Server server_;
};

}  // namespace scoreserver
