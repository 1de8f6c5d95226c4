#pragma once
// The scores and the one-time tokens in one SQLite file, the embedded
// default: the write-ahead log lets the board be read on a connection of its
// own while a score is written.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "score_store.h"

namespace scoreserver {

// The reason for an SQLite result code that is a storage problem.
std::optional<std::string> storageProblemReason(int sqliteCode);

class SqliteScoreStore final : public ScoreStore {
 public:
  // Opens the file, or creates it with its tables, and checks that it can be
  // written. Throws std::runtime_error, naming the file, when it cannot.
  SqliteScoreStore(const std::filesystem::path& file, std::int64_t tokenLifetimeSeconds,
                   const StoreLimits& limits = {});

  std::optional<std::string> issueToken(std::int64_t now) override;
  SubmitOutcome submit(const Submission& submission, std::int64_t now) override;
  std::vector<LeaderboardEntry> leaderboard(int limit) override;
  std::optional<std::int64_t> dataVersion() override;
  std::vector<StoredScore> allScores() override;
  SubmitOutcome storeVerified(const VerifiedTime& time, std::int64_t now) override;
  std::vector<TrackBoard> trackBoards(int limit) override;
  TrackBoard trackBoard(std::int32_t track, std::int32_t laps, int limit) override;
  std::optional<std::string> replay(std::int64_t timeId) override;
  std::vector<TimeFigures> timeFigures(std::int32_t track) override;
  std::int64_t scoreCount() override;
  std::int64_t tokenCount() override;
  StoreHealth health(std::int64_t now) override;
  std::int64_t removeName(const std::string& name) override;
  std::optional<RemovedTime> removeTime(std::int64_t timeId) override;

 private:
  struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
  };

  // The layout of the file; a file with an older one is brought up to date
  // as it is opened.
  static constexpr int SchemaVersion = 5;

  static std::unique_ptr<sqlite3, Closer> open(const std::filesystem::path& file, int flags);
  void createOrUpgrade();
  void checkWrite(std::int64_t now);
  std::optional<std::string> issueTokenLocked(std::int64_t now);
  SubmitOutcome submitLocked(const Submission& submission, std::int64_t now);
  // Keeps the replay and figures of a time that is its name's best, then
  // drops the lowest-placed replays when the kept ones are over budget.
  void keepReplay(std::int64_t timeId, const VerifiedTime& time);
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
