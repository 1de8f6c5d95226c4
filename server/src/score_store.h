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
#include <stdexcept>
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

// The database cannot take a write now: read-only, full, busy past the wait,
// or failing on disk. The request was fine; the server cannot take it at the
// moment (503, where other database errors are the server's own fault).
class StorageProblem : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The reason for an SQLite result code that is a storage problem.
std::optional<std::string> storageProblemReason(int sqliteCode);

struct StoreHealth {
  bool writable = false;
  std::string problem;  // why not, when not
  std::int64_t scores = 0;
  std::int64_t players = 0;
  std::int64_t liveTokens = 0;
};

struct StoreLimits {
  // Tokens issued and neither used nor expired, counted by this server
  // process; 0 for no limit. It bounds what a flood of version requests
  // can add to the file.
  std::int64_t maxLiveTokens = 100'000;
  // The file's size at most, in bytes (rounded down to whole pages); 0 for
  // no limit. Past it scores are refused as "full", the file is not harmed.
  std::int64_t maxDatabaseBytes = 0;
};

class ScoreStore {
 public:
  // Opens the file, or creates it with its tables, and checks that it can be
  // written. Throws std::runtime_error, naming the file, when it cannot.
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

  // Whether a write goes through now (tried at most once a second) and the
  // last score or token was written, and the counts.
  StoreHealth health(std::int64_t now);

 private:
  struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
  };

  // The layout of the file; a file with an older one is brought up to date
  // as it is opened.
  static constexpr int SchemaVersion = 2;

  static std::unique_ptr<sqlite3, Closer> open(const std::filesystem::path& file, int flags);
  void createOrUpgrade();
  void checkWrite(std::int64_t now);
  std::optional<std::string> issueTokenLocked(std::int64_t now);
  SubmitOutcome submitLocked(const Submission& submission, std::int64_t now);
  // Runs a write, remembering whether it met a storage problem.
  template <class Write>
  auto noting(Write write) -> decltype(write());
  void execute(const char* sql);

  // Writes take turns on one connection.
  std::mutex mutex_;
  std::unique_ptr<sqlite3, Closer> db_;
  std::mutex readerMutex_;
  std::unique_ptr<sqlite3, Closer> reader_;
  std::int64_t tokenLifetime_;
  StoreLimits limits_;
  std::int64_t liveTokens_ = 0;
  std::string problem_;
  std::int64_t lastCheckAt_ = 0;
  std::string lastCheckProblem_;
};

}  // namespace scoreserver
