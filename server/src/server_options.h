#pragma once
// The score server's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace scoreserver {

struct ServerOptions {
  std::string address;
  int port = 0;  // 0: any free port, told on the first line of the output
  // An SQLite file, or a PostgreSQL URL (postgresql://...).
  std::string database;
  char key = '\0';
  std::int64_t tokenLifetimeSeconds = 3600;
  // Serving (see ServingLimits).
  std::int64_t requestTimeoutSeconds = 10;
  std::int64_t maxConnections = 512;
  std::int64_t maxConnectionsPerAddress = 32;
  // Tokens: per address and minute, and live at once (0: no limit).
  std::int64_t tokensPerMinute = 60;
  std::int64_t maxLiveTokens = 100'000;
  // The database file's size at most (0: no limit).
  std::int64_t maxDatabaseMegabytes = 0;
  // Replays: the game folder whose track files they are run with (empty:
  // replays are not verified), the uploads waiting at most, the workers
  // that run them and the processor seconds one may take.
  std::string gameFolder;
  std::int64_t replayQueue = 8;
  std::int64_t replayWorkers = 1;
  std::int64_t replaySeconds = 10;
  std::int64_t replaysPerMinute = 6;
  // The replays of the verified times: each kept up to this size, all
  // together up to the budget (0: no limit).
  std::int64_t maxReplayKilobytes = 64;
  std::int64_t replayBudgetMegabytes = 256;
  // Moderation, each done instead of serving: remove this name's scores,
  // its place on the board and its key; remove one verified time; list a
  // track's times with their replays' figures.
  std::optional<std::string> removeName;
  std::optional<std::int64_t> removeTime;
  std::optional<std::int64_t> listReplayFigures;
  bool help = false;
};

ServerOptions defaultServerOptions();

// "--name value" or "--name=value"; an error is a sentence for the user.
struct OptionError {
  std::string message;
};
std::variant<ServerOptions, OptionError> parseServerOptions(
    const std::vector<std::string>& arguments);

std::string serverUsage(const std::string& program);

}  // namespace scoreserver
