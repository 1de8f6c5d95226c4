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

// What a verified replay's inputs show of how the race was driven, for
// moderators to look at (replay_figures.h says how each is counted). Nothing
// is refused on them: a player can be quick and restless, a program can
// drive like a person.
struct InputFigures {
  // Race frames the replay holds, 90 a second.
  std::int32_t frames = 0;
  // Presses and releases of the car's keys.
  std::int32_t keyChanges = 0;
  // The shortest press of a key from its frame down to its frame up; 0 for
  // one let go before the next frame; NoPress when no key was let go.
  std::int32_t shortestPress = NoPress;
  // Frames from the start signal on in which the race clock lagged behind
  // the frames as far as a re-run allows.
  std::int32_t clockAtLimitFrames = 0;
  // Times the clock fell behind every lead it had in the second before,
  // which a pause (or a message over the race) does.
  std::int32_t pauses = 0;

  static constexpr std::int32_t NoPress = -1;

  bool operator==(const InputFigures&) const = default;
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
  // The replay's bytes as they were verified, each lap's time in
  // hundredths and the figures of its inputs; kept while the time is the
  // name's best on its board (see StoreLimits for how many bytes).
  std::string replay{};
  std::vector<std::int32_t> lapTimes{};
  InputFigures figures{};
};

// One row of a track's board: each player's fastest verified race there (the
// earliest of equal ones), with that race's best lap.
struct TrackBoardEntry {
  int rank = 0;
  std::string name;
  std::int32_t raceTime = 0;
  std::int32_t bestLap = 0;
  std::int64_t submittedAt = 0;
  // The verified time's id, which is also its replay's.
  std::int64_t timeId = 0;
  // Whether its replay's bytes are kept, to be fetched by the time's id.
  bool replayKept = false;
  // Each lap's time, when the time came with its replay; else empty.
  std::vector<std::int32_t> lapTimes{};
};

// A board's time with the figures of its replay, for moderators.
struct TimeFigures {
  std::int64_t timeId = 0;
  std::int32_t laps = 0;
  int rank = 0;
  std::string name;
  std::int32_t raceTime = 0;
  std::int64_t submittedAt = 0;
  bool replayKept = false;
  InputFigures figures;
};

// A time a moderator removed.
struct RemovedTime {
  std::string name;
  std::int32_t track = 0;
  std::int32_t laps = 0;
  std::int32_t raceTime = 0;
  bool hadReplay = false;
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
  // A replay is kept only up to this size: a larger one's time is on the
  // board, with its figures, without its bytes.
  std::int64_t maxReplayBytes = 64 * 1024;
  // The kept replays' bytes together; 0 for no limit. Past it the replays
  // of the lowest-placed times are dropped until the rest take nine tenths
  // of it, so the records' replays are the last to go.
  std::int64_t replayBudgetBytes = 256 * 1024 * 1024;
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
  // when no key owns it yet; NameTaken when another key owns it. When the
  // time is the name's best on its board its replay and figures are kept and
  // those of the time it beat go. All or nothing, in one transaction.
  virtual SubmitOutcome storeVerified(const VerifiedTime& time, std::int64_t now) = 0;
  // Every track and laps with a verified time, by track then laps, each with
  // at most `limit` players, fastest first.
  virtual std::vector<TrackBoard> trackBoards(int limit) = 0;
  // One track's board for so many laps, at most `limit` players; empty
  // entries when it has no time.
  virtual TrackBoard trackBoard(std::int32_t track, std::int32_t laps, int limit) = 0;
  // The bytes of a kept replay, by its time's id; none when none is kept.
  virtual std::optional<std::string> replay(std::int64_t timeId) = 0;
  // The board times of a track that came with their replays, with the
  // replays' figures, by laps then rank.
  virtual std::vector<TimeFigures> timeFigures(std::int32_t track) = 0;
  virtual std::int64_t scoreCount() = 0;
  virtual std::int64_t tokenCount() = 0;

  // Whether a write goes through now (tried at most once a second) and the
  // last score or token was written, and the counts.
  virtual StoreHealth health(std::int64_t now) = 0;

  // Moderation: every score stored under exactly this name, its row on the
  // board and the key it is bound to, in one transaction. Answers the
  // number of scores removed.
  virtual std::int64_t removeName(const std::string& name) = 0;
  // Moderation: one verified time, with its replay and figures; none when
  // there is no time of that id. The name's next best takes its place.
  virtual std::optional<RemovedTime> removeTime(std::int64_t timeId) = 0;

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
// The boards: the best rows ranked within their track and laps, with what
// is kept of their replays.
inline constexpr const char* TrackBoardsQuery =
    "SELECT boards.track, boards.laps, boards.name, boards.race_time, boards.best_lap,"
    " boards.submitted_at, boards.id, COALESCE(kept.kept, 0), COALESCE(kept.lap_times, '')"
    " FROM ("
    "  SELECT track, laps, name, race_time, best_lap, submitted_at, id,"
    "   ROW_NUMBER() OVER (PARTITION BY track, laps ORDER BY race_time, id) AS board_rank"
    "  FROM best_verified_times) AS boards"
    " LEFT JOIN replays AS kept ON kept.time_id = boards.id"
    " WHERE boards.board_rank <= $1 ORDER BY boards.track, boards.laps, boards.board_rank";
// One board, read from the index of its track and laps alone.
inline constexpr const char* TrackBoardQuery =
    "SELECT board.name, board.race_time, board.best_lap, board.submitted_at, board.id,"
    " COALESCE(kept.kept, 0), COALESCE(kept.lap_times, '')"
    " FROM ("
    "  SELECT name, race_time, best_lap, submitted_at, id,"
    "   ROW_NUMBER() OVER (PARTITION BY name ORDER BY race_time, id) AS place"
    "  FROM verified_times WHERE track = $1 AND laps = $2) AS board"
    " LEFT JOIN replays AS kept ON kept.time_id = board.id"
    " WHERE board.place = 1 ORDER BY board.race_time, board.id LIMIT $3";
// A track's board times that came with their replays, with the figures.
inline constexpr const char* TimeFiguresQuery =
    "SELECT board.id, board.laps, board.board_rank, board.name, board.race_time,"
    " board.submitted_at, kept.kept, kept.frames, kept.key_changes, kept.shortest_press,"
    " kept.clock_at_limit, kept.pauses"
    " FROM ("
    "  SELECT id, laps, name, race_time, submitted_at,"
    "   ROW_NUMBER() OVER (PARTITION BY laps ORDER BY race_time, id) AS board_rank"
    "  FROM best_verified_times WHERE track = $1) AS board"
    " JOIN replays AS kept ON kept.time_id = board.id"
    " ORDER BY board.laps, board.board_rank";
// Gathers a query's rows, in order, into boards.
void addTrackBoardRow(std::vector<TrackBoard>& boards, std::int32_t track, std::int32_t laps,
                      TrackBoardEntry entry);

// The kept replays, the same on both engines. `replays` has a row for each
// time that was its name's best on its board when it came with its replay:
// its size, whether its bytes are kept (1; 0 when they were too large or
// dropped for the budget; 2 only inside a transaction that is dropping
// them), its laps and its figures. The bytes are in `replay_files`, apart,
// so that adding up the kept bytes reads small rows only.
//
// The name's best time on the board so far, before a new one is stored.
inline constexpr const char* NamesBestTime =
    "SELECT race_time FROM verified_times WHERE track = $1 AND laps = $2 AND name = $3"
    " ORDER BY race_time, id LIMIT 1";
// A better time of the name replaces its replays on that board.
inline constexpr const char* DropNamesReplayFiles =
    "DELETE FROM replay_files WHERE time_id IN"
    " (SELECT id FROM verified_times WHERE track = $1 AND laps = $2 AND name = $3)";
inline constexpr const char* DropNamesReplays =
    "DELETE FROM replays WHERE time_id IN"
    " (SELECT id FROM verified_times WHERE track = $1 AND laps = $2 AND name = $3)";
inline constexpr const char* InsertReplay =
    "INSERT INTO replays (time_id, size, kept, lap_times, frames, key_changes, shortest_press,"
    " clock_at_limit, pauses) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)";
inline constexpr const char* InsertReplayFile =
    "INSERT INTO replay_files (time_id, bytes) VALUES ($1, $2)";
inline constexpr const char* ReplayFileQuery = "SELECT bytes FROM replay_files WHERE time_id = $1";
inline constexpr const char* KeptReplayBytes =
    "SELECT COALESCE(SUM(size), 0) FROM replays WHERE kept = 1";
// Marks the fewest replays, the lowest-placed first (times no longer on a
// board before all, then the highest rank, the later of equal ranks), whose
// bytes add up to at least $1.
inline constexpr const char* MarkReplaysToDrop =
    "UPDATE replays SET kept = 2 WHERE time_id IN ("
    " SELECT time_id FROM ("
    "  SELECT kept.time_id, kept.size, SUM(kept.size) OVER ("
    "    ORDER BY COALESCE(board.board_rank, 2147483647) DESC, kept.time_id DESC"
    "    ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) AS freed"
    "  FROM replays AS kept LEFT JOIN ("
    "   SELECT id, ROW_NUMBER() OVER (PARTITION BY track, laps ORDER BY race_time, id)"
    "    AS board_rank FROM best_verified_times) AS board ON board.id = kept.time_id"
    "  WHERE kept.kept = 1) AS ordered"
    " WHERE freed - size < $1)";
inline constexpr const char* DropMarkedReplayFiles =
    "DELETE FROM replay_files WHERE time_id IN (SELECT time_id FROM replays WHERE kept = 2)";
inline constexpr const char* UnmarkDroppedReplays = "UPDATE replays SET kept = 0 WHERE kept = 2";
// A name's replays, as the name is removed.
inline constexpr const char* DropReplayFilesOfName =
    "DELETE FROM replay_files WHERE time_id IN (SELECT id FROM verified_times WHERE name = $1)";
inline constexpr const char* DropReplaysOfName =
    "DELETE FROM replays WHERE time_id IN (SELECT id FROM verified_times WHERE name = $1)";
// One time, as a moderator removes it.
inline constexpr const char* TimeToRemove =
    "SELECT name, track, laps, race_time FROM verified_times WHERE id = $1";
inline constexpr const char* DropReplayFileOfTime = "DELETE FROM replay_files WHERE time_id = $1";
inline constexpr const char* DropReplayOfTime = "DELETE FROM replays WHERE time_id = $1";
inline constexpr const char* DropTime = "DELETE FROM verified_times WHERE id = $1";

// What a kept replay's row holds: whether its bytes are kept, given its
// size, and its laps as text ("2011,2034,2050") and back; text that is not
// that gives no laps.
bool keepsReplayBytes(std::size_t bytes, const StoreLimits& limits);
std::string lapTimesText(const std::vector<std::int32_t>& lapTimes);
std::vector<std::int32_t> lapTimesOf(std::string_view text);
// The bytes of replays to drop when `keptBytes` are kept: none within the
// budget, else down to nine tenths of it.
std::int64_t replayBytesToFree(std::int64_t keptBytes, const StoreLimits& limits);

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
