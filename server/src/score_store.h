#pragma once
// Where the scores and the one-time tokens are kept, whichever database
// engine keeps them: an SQLite file (sqlite_score_store.h), the default, or a
// PostgreSQL database that several server processes share
// (postgres_score_store.h). Every change is one transaction, committed before
// the caller hears of it, so a crash or a kill of the server never loses a
// score it has confirmed. Safe to use from several threads at once.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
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

// A race time the server ran again itself from the player's replay: the
// track (its slot in the game's catalogue, from 1) and the laps key the
// board, since times are only compared over the same race.
struct VerifiedTime {
  std::string name;
  // The public key whose signature came with the replay; never empty.
  std::string owner;
  std::int32_t track = 0;
  std::int32_t laps = 0;
  std::int32_t car = 0;
  // Hundredths of a second.
  std::int32_t raceTime = 0;
  std::int32_t bestLap = 0;
};

// One row of a track's board: each player's fastest verified race there (the
// earliest of equal ones), with that race's best lap.
struct TrackBoardEntry {
  int rank = 0;
  std::string name;
  std::int32_t raceTime = 0;
  std::int32_t bestLap = 0;
  std::int64_t submittedAt = 0;
};

struct TrackBoard {
  std::int32_t track = 0;
  std::int32_t laps = 0;
  std::vector<TrackBoardEntry> entries;
};

// NameTaken: the name belongs to another installation's key, or a key
// owns it and the submission came without one.
enum class SubmitOutcome { Stored, UnknownToken, UsedToken, NameTaken };

// The database cannot take a write now: read-only, full, busy past the wait,
// out of reach, or failing on disk. The request was fine; the server cannot
// take it at the moment (503, where other database errors are the server's
// own fault).
class StorageProblem : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct StoreHealth {
  bool writable = false;
  std::string problem;  // why not, when not
  std::int64_t scores = 0;
  std::int64_t players = 0;
  std::int64_t liveTokens = 0;
};

struct StoreLimits {
  // Tokens issued and neither used nor expired; 0 for no limit. It bounds
  // what a flood of version requests can add to the database.
  std::int64_t maxLiveTokens = 100'000;
  // The SQLite file's size at most, in bytes (rounded down to whole pages);
  // 0 for no limit. Past it scores are refused as "full", the file is not
  // harmed. A PostgreSQL server sets its own limits.
  std::int64_t maxDatabaseBytes = 0;
};

class ScoreStore {
 public:
  virtual ~ScoreStore() = default;

  // A fresh token, good for one submission within the lifetime; none when
  // as many as the limit allows are live. Tokens that have outlived it are
  // forgotten on the way, used or not.
  virtual std::optional<std::string> issueToken(std::int64_t now) = 0;

  // Uses up the submission's token and stores the score, both or neither.
  virtual SubmitOutcome submit(const Submission& submission, std::int64_t now) = 0;

  // Each player's best score (the earliest of equal ones), best first. Reads
  // never wait for a write to end.
  virtual std::vector<LeaderboardEntry> leaderboard(int limit) = 0;
  // A number that changes whenever something is committed to the database,
  // by this process or another, so that a board made from it can be kept
  // until then; none when the engine cannot tell cheaply.
  virtual std::optional<std::int64_t> dataVersion() { return std::nullopt; }
  virtual std::vector<StoredScore> allScores() = 0;

  // Stores a verified time under the name, claiming the name for its key
  // when no key owns it yet; NameTaken when another key owns it. Both or
  // neither, in one transaction.
  virtual SubmitOutcome storeVerified(const VerifiedTime& time, std::int64_t now) = 0;
  // Every track and laps with a verified time, by track then laps, each with
  // at most `limit` players, fastest first.
  virtual std::vector<TrackBoard> trackBoards(int limit) = 0;
  virtual std::int64_t scoreCount() = 0;
  virtual std::int64_t tokenCount() = 0;

  // Whether a write goes through now (tried at most once a second) and the
  // last score or token was written, and the counts.
  virtual StoreHealth health(std::int64_t now) = 0;

  // Moderation: every score stored under exactly this name, its row on the
  // board and the key it is bound to, in one transaction. Answers the
  // number of scores removed.
  virtual std::int64_t removeName(const std::string& name) = 0;

 protected:
  ScoreStore() = default;
  ScoreStore(const ScoreStore&) = delete;
  ScoreStore& operator=(const ScoreStore&) = delete;
};

// Who owns a name: the public key of the installation that first stored a
// score under it with a signature. The same on both engines.
inline constexpr const char* NameOwnersTable =
    "CREATE TABLE IF NOT EXISTS name_owners ("
    " name TEXT PRIMARY KEY,"
    " public_key TEXT NOT NULL,"
    " bound_at BIGINT NOT NULL)";
// A signed submission claims a name no key owns yet; whoever owns it then
// is read back in the same transaction.
inline constexpr const char* ClaimName =
    "INSERT INTO name_owners (name, public_key, bound_at) VALUES ($1, $2, $3)"
    " ON CONFLICT (name) DO NOTHING";

// The verified times, the same on both engines: every one stored, and the
// view of each player's best per track and laps that the boards read.
inline constexpr const char* VerifiedTimesIndex =
    "CREATE INDEX IF NOT EXISTS verified_times_by_board"
    " ON verified_times (track, laps, name, race_time, id)";
// The view's query; each engine creates the view in its own words.
inline constexpr const char* BestVerifiedTimesSelect =
    " SELECT track, laps, name, race_time, best_lap, submitted_at, id FROM ("
    "  SELECT track, laps, name, race_time, best_lap, submitted_at, id,"
    "   ROW_NUMBER() OVER (PARTITION BY track, laps, name ORDER BY race_time, id) AS place"
    "  FROM verified_times) AS ranked"
    " WHERE place = 1";
// The boards: the best rows ranked within their track and laps.
inline constexpr const char* TrackBoardsQuery =
    "SELECT track, laps, name, race_time, best_lap, submitted_at FROM ("
    " SELECT track, laps, name, race_time, best_lap, submitted_at,"
    "  ROW_NUMBER() OVER (PARTITION BY track, laps ORDER BY race_time, id) AS board_rank"
    " FROM best_verified_times) AS boards"
    " WHERE board_rank <= $1 ORDER BY track, laps, board_rank";
// Gathers a query's rows, in order, into boards.
void addTrackBoardRow(std::vector<TrackBoard>& boards, std::int32_t track, std::int32_t laps,
                      TrackBoardEntry entry);

// Whether --database names a PostgreSQL database (postgresql://... or
// postgres://...) rather than an SQLite file.
bool isPostgresUrl(std::string_view database);

// The database as it may be shown or logged: a password in a PostgreSQL URL
// is replaced by "***".
std::string shownDatabase(std::string_view database);
// `text` with every password of the URL in it replaced by "***", for error
// messages that might quote the URL.
std::string withoutPasswords(std::string text, std::string_view database);

// The store for a --database value: a PostgreSQL URL or an SQLite file.
// Throws std::runtime_error, naming the database (without its password), when
// it cannot be opened or written.
std::unique_ptr<ScoreStore> openScoreStore(const std::string& database,
                                           std::int64_t tokenLifetimeSeconds,
                                           const StoreLimits& limits = {});

// 128 random bits in hexadecimal: nothing a client could guess, and nothing
// ("|", "=") that could break the record the token travels in.
std::string randomToken();

}  // namespace scoreserver
