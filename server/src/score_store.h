#pragma once
// The scores and the one-time tokens in one SQLite file. Every change is one
// transaction, committed to disk before the caller hears of it, so a crash or
// a kill of the server never loses a score it has confirmed. Safe to use from
// several threads at once.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "submission.h"

namespace scoreserver {

struct LeaderboardEntry {
  int rank = 0;
  std::string name;
  std::int32_t score = 0;
  std::int64_t submittedAt = 0;  // seconds since 1970, UTC
};

struct StoredScore {
  std::string name;
  std::int32_t score = 0;
  std::string extra;
  std::int64_t submittedAt = 0;
};

enum class SubmitOutcome { Stored, UnknownToken, UsedToken };

struct StoreLimits {
  // Tokens issued and neither used nor expired, counted by this server
  // process; 0 for no limit. It bounds what a flood of version requests
  // can add to the file.
  std::int64_t maxLiveTokens = 100'000;
};

class ScoreStore {
 public:
  // Opens the file, or creates it with its tables. Throws std::runtime_error
  // when it cannot.
  ScoreStore(const std::filesystem::path& file, std::int64_t tokenLifetimeSeconds,
             const StoreLimits& limits = {});
  ScoreStore(const ScoreStore&) = delete;
  ScoreStore& operator=(const ScoreStore&) = delete;

  // A fresh token, good for one submission within the lifetime; none when
  // as many as the limit allows are live. Tokens that have outlived it are
  // forgotten on the way, used or not.
  std::optional<std::string> issueToken(std::int64_t now);

  // Uses up the submission's token and stores the score, both or neither.
  SubmitOutcome submit(const Submission& submission, std::int64_t now);

  // Each player's best score (the earliest of equal ones), best first.
  std::vector<LeaderboardEntry> leaderboard(int limit);
  // Read on a connection of their own: they never wait for a write to end.
  std::vector<StoredScore> allScores();
  std::int64_t scoreCount();
  std::int64_t tokenCount();

 private:
  struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
  };

  // The layout of the file; a file with an older one is brought up to date
  // as it is opened.
  static constexpr int SchemaVersion = 2;

  static std::unique_ptr<sqlite3, Closer> open(const std::filesystem::path& file, int flags);
  void createOrUpgrade();
  void execute(const char* sql);

  // Writes take turns on one connection.
  std::mutex mutex_;
  std::unique_ptr<sqlite3, Closer> db_;
  std::mutex readerMutex_;
  std::unique_ptr<sqlite3, Closer> reader_;
  std::int64_t tokenLifetime_;
  StoreLimits limits_;
  std::int64_t liveTokens_ = 0;
};

}  // namespace scoreserver
