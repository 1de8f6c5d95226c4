#pragma once
// The scores and the one-time tokens in a PostgreSQL database, for when one
// machine is not enough: several server processes on one database behave as
// one server. A token is used up by a conditional update that only one
// transaction can win, a score and its best-score row are written in the
// token's transaction, and the cap on live tokens is counted in the database
// itself.
#include <libpq-fe.h>

#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "score_store.h"

namespace scoreserver {

// The reason for a PostgreSQL error code (SQLSTATE) that is a storage
// problem.
std::optional<std::string> postgresProblemReason(std::string_view sqlstate);

class PostgresScoreStore final : public ScoreStore {
 public:
  // Connects to the database of the URL (postgresql://user:password@host/db),
  // creates or upgrades its tables and checks that it can be written. Throws
  // std::runtime_error, naming the database without its password, when it
  // cannot.
  PostgresScoreStore(const std::string& url, std::int64_t tokenLifetimeSeconds,
                     const StoreLimits& limits = {});

  std::optional<std::string> issueToken(std::int64_t now) override;
  SubmitOutcome submit(const Submission& submission, std::int64_t now) override;
  std::vector<LeaderboardEntry> leaderboard(int limit) override;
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
    void operator()(PGconn* db) const { PQfinish(db); }
  };
  using Connection = std::unique_ptr<PGconn, Closer>;

  // A connection of the pool, handed back as it goes out of scope.
  class Lease {
   public:
    Lease(PostgresScoreStore& store, Connection connection);
    ~Lease();
    Lease(Lease&& other) noexcept = default;
    Lease& operator=(Lease&&) = delete;
    PGconn* get() const { return connection_.get(); }

   private:
    PostgresScoreStore& store_;
    Connection connection_;
  };

  // The layout of the database; an older one is brought up to date as the
  // store opens it. The numbers are those of the SQLite file.
  static constexpr int SchemaVersion = 5;
  // One connection for each of the HTTP server's workers: a request never
  // waits for a connection, only for the database.
  static constexpr std::size_t Connections = 4;

  Connection connect() const;
  // A connection that works: one lost (the database restarted) is opened
  // again, else the store answers that the database cannot be reached.
  Lease borrow();
  void createOrUpgrade(PGconn* db);
  void checkWrite(PGconn* db, std::int64_t now);
  void recountLiveTokens(PGconn* db, std::int64_t now);
  // Keeps the replay and figures of a time that is its name's best, then
  // drops the lowest-placed replays when the kept ones are over budget.
  void keepReplay(PGconn* db, const std::string& timeId, const VerifiedTime& time);
  std::int64_t count(const char* sql, std::initializer_list<std::string> values = {});
  template <class Write>
  auto noting(Write write) -> decltype(write());

  std::string url_;
  std::int64_t tokenLifetime_;
  StoreLimits limits_;

  std::mutex poolMutex_;
  std::condition_variable poolFree_;
  std::vector<Connection> idle_;

  std::mutex stateMutex_;
  std::string problem_;
  std::int64_t lastCheckAt_ = 0;
  std::string lastCheckProblem_;
};

}  // namespace scoreserver
