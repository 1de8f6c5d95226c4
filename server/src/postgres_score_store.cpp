#include "postgres_score_store.h"

#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <stdexcept>

namespace scoreserver {

std::optional<std::string> postgresProblemReason(std::string_view sqlstate) {
  if (sqlstate == "25006")
    return "the score database is read-only";
  if (sqlstate == "53100")
    return "the score database is full";
  // Out of memory or connections, a lock not had in time, a transaction that
  // lost a race with another: asking again later helps.
  if (sqlstate.starts_with("53") || sqlstate == "55P03" || sqlstate == "57014" ||
      sqlstate == "40001" || sqlstate == "40P01") {
    return "the score database is busy";
  }
  if (sqlstate.starts_with("08") || sqlstate == "57P01" || sqlstate == "57P02" ||
      sqlstate == "57P03") {
    return "the score database cannot be reached";
  }
  if (sqlstate == "58030")
    return "the score database cannot be written (input/output error)";
  if (sqlstate == "42501")
    return "the score database may not be written";
  return std::nullopt;
}

namespace {

constexpr const char* Unreachable = "the score database cannot be reached";

struct ResultClearer {
  void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultClearer>;

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
    text.pop_back();
  return text;
}

[[noreturn]] void throwError(PGconn* db, const PGresult* result) {
  if (PQstatus(db) != CONNECTION_OK)
    throw StorageProblem(Unreachable);
  const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  if (const auto reason = postgresProblemReason(state != nullptr ? state : ""))
    throw StorageProblem(*reason);
  throw std::runtime_error("database: " + trimmed(result != nullptr ? PQresultErrorMessage(result)
                                                                    : PQerrorMessage(db)));
}

// How a statement's values and results travel: as text, or (a replay's
// bytes) as the bytes themselves, which text would have to escape.
struct Formats {
  // The last value is bytes.
  bool lastValueIsBytes = false;
  bool bytesResult = false;
};

// One statement, its values sent apart from its text as parameters, never
// pasted into the SQL.
Result run(PGconn* db, const char* sql, std::initializer_list<std::string> values = {},
           Formats formats = {}) {
  std::vector<const char*> pointers;
  std::vector<int> lengths;
  std::vector<int> binary;
  for (const std::string& value : values) {
    pointers.push_back(value.data());
    lengths.push_back(static_cast<int>(value.size()));
    binary.push_back(0);
  }
  if (formats.lastValueIsBytes && !binary.empty())
    binary.back() = 1;
  Result result(PQexecParams(db, sql, static_cast<int>(pointers.size()), nullptr, pointers.data(),
                             lengths.data(), binary.data(), formats.bytesResult ? 1 : 0));
  const ExecStatusType status =
      result != nullptr ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
    throwError(db, result.get());
  return result;
}

std::string number(std::int64_t value) {
  return std::to_string(value);
}

std::int64_t integer(const Result& result, int row, int column) {
  return std::strtoll(PQgetvalue(result.get(), row, column), nullptr, 10);
}

std::string text(const Result& result, int row, int column) {
  return std::string(PQgetvalue(result.get(), row, column),
                     static_cast<std::size_t>(PQgetlength(result.get(), row, column)));
}

std::int64_t changedRows(const Result& result) {
  return std::strtoll(PQcmdTuples(result.get()), nullptr, 10);
}

// The same number in every server process: it makes their starts take turns
// at creating or upgrading the tables.
constexpr const char* SchemaLock = "1447122002";

void ignoreNotice(void*, const char*) {}

// The settings each connection gets, again after it is opened anew.
void configure(PGconn* db) {
  // "Table already exists" and the like are not worth anyone's attention.
  PQsetNoticeProcessor(db, ignoreNotice, nullptr);
  // A write waits at most this long for another's row lock, then is answered
  // as busy, as an SQLite write waits for the file.
  run(db, "SET lock_timeout = '5s'");
}

// Opens a lost connection again, with its settings.
void reopen(PGconn* db) {
  PQreset(db);
  if (PQstatus(db) != CONNECTION_OK)
    throw StorageProblem(Unreachable);
  configure(db);
}

// A statement that may be sent twice (a read, a BEGIN, the health row's
// update): a connection lost since its last use (the database restarted, or
// dropped it) is only found out by using it, so on a lost one the statement
// is sent again on the connection opened anew.
Result runAgainIfLost(PGconn* db, const char* sql, std::initializer_list<std::string> values = {},
                      Formats formats = {}) {
  try {
    return run(db, sql, values, formats);
  } catch (const StorageProblem&) {
    if (PQstatus(db) == CONNECTION_OK)
      throw;
    reopen(db);
    return run(db, sql, values, formats);
  }
}

// A transaction that is not committed is rolled back.
class Transaction {
 public:
  // Nothing is written before BEGIN: it is the statement that finds out a
  // lost connection and opens it again.
  explicit Transaction(PGconn* db) : db_(db) { runAgainIfLost(db_, "BEGIN"); }
  ~Transaction() {
    if (!done_)
      Result(PQexec(db_, "ROLLBACK"));
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void commit() {
    done_ = true;
    const Result result = run(db_, "COMMIT");
    // A transaction that failed on the way answers COMMIT with a rollback.
    if (std::string_view(PQcmdStatus(result.get())) != "COMMIT")
      throw std::runtime_error("database: the transaction was rolled back");
  }

 private:
  PGconn* db_;
  bool done_ = false;
};

}  // namespace

PostgresScoreStore::Lease::Lease(PostgresScoreStore& store, Connection connection)
    : store_(store), connection_(std::move(connection)) {}

PostgresScoreStore::Lease::~Lease() {
  if (connection_ == nullptr)
    return;
  {
    const std::lock_guard lock(store_.poolMutex_);
    store_.idle_.push_back(std::move(connection_));
  }
  store_.poolFree_.notify_one();
}

PostgresScoreStore::PostgresScoreStore(const std::string& url, std::int64_t tokenLifetimeSeconds,
                                       const StoreLimits& limits)
    : url_(url), tokenLifetime_(tokenLifetimeSeconds), limits_(limits) {
  try {
    for (std::size_t i = 0; i < Connections; ++i)
      idle_.push_back(connect());
  } catch (const std::runtime_error& error) {
    throw std::runtime_error("cannot open the database " + shownDatabase(url) + ": " +
                             withoutPasswords(error.what(), url));
  }
  try {
    const Lease db = borrow();
    createOrUpgrade(db.get());
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    // A server that cannot store a score should say so now, not to the first
    // player who sends one.
    checkWrite(db.get(), now);
    recountLiveTokens(db.get(), now);
  } catch (const std::runtime_error& error) {
    throw std::runtime_error("cannot write the database " + shownDatabase(url) + ": " +
                             withoutPasswords(error.what(), url));
  }
}

PostgresScoreStore::Connection PostgresScoreStore::connect() const {
  // The URL comes last, so what it says overrides these.
  const char* const keys[] = {"connect_timeout", "application_name", "client_encoding", "dbname",
                              nullptr};
  const char* const values[] = {"10", "vantorix_score_server", "UTF8", url_.c_str(), nullptr};
  Connection db(PQconnectdbParams(keys, values, 1));
  if (db == nullptr)
    throw std::runtime_error("out of memory");
  if (PQstatus(db.get()) != CONNECTION_OK)
    throw std::runtime_error(trimmed(PQerrorMessage(db.get())));
  configure(db.get());
  return db;
}

PostgresScoreStore::Lease PostgresScoreStore::borrow() {
  std::unique_lock lock(poolMutex_);
  poolFree_.wait(lock, [this] { return !idle_.empty(); });
  Lease lease(*this, std::move(idle_.back()));
  idle_.pop_back();
  lock.unlock();
  if (PQstatus(lease.get()) != CONNECTION_OK)
    reopen(lease.get());
  return lease;
}

void PostgresScoreStore::createOrUpgrade(PGconn* db) {
  Transaction transaction(db);
  run(db, "SELECT pg_advisory_xact_lock($1)", {SchemaLock});
  run(db,
      "CREATE TABLE IF NOT EXISTS scores ("
      " id BIGSERIAL PRIMARY KEY,"
      " name TEXT NOT NULL,"
      " score INTEGER NOT NULL,"
      " extra TEXT NOT NULL,"
      " submitted_at BIGINT NOT NULL)");
  run(db, "CREATE INDEX IF NOT EXISTS scores_by_name ON scores (name, score DESC, id)");
  run(db,
      "CREATE TABLE IF NOT EXISTS tokens ("
      " token TEXT PRIMARY KEY,"
      " issued_at BIGINT NOT NULL,"
      " used_at BIGINT)");
  run(db, "CREATE INDEX IF NOT EXISTS tokens_by_age ON tokens (issued_at)");
  // Each player's best score, kept as scores are stored, so that the board
  // reads a hundred rows of an index whatever the number of scores.
  run(db,
      "CREATE TABLE IF NOT EXISTS best_scores ("
      " name TEXT PRIMARY KEY,"
      " score INTEGER NOT NULL,"
      " score_id BIGINT NOT NULL,"
      " submitted_at BIGINT NOT NULL)");
  run(db, "CREATE INDEX IF NOT EXISTS best_scores_by_rank ON best_scores (score DESC, score_id)");
  // One row that the start-up and health checks write.
  run(db,
      "CREATE TABLE IF NOT EXISTS health ("
      " id INTEGER PRIMARY KEY CHECK (id = 1),"
      " checked_at BIGINT NOT NULL)");
  // The layout's version, and the count of live tokens that every server
  // process on the database shares.
  run(db,
      "CREATE TABLE IF NOT EXISTS store_state ("
      " id INTEGER PRIMARY KEY CHECK (id = 1),"
      " schema_version INTEGER NOT NULL,"
      " live_tokens BIGINT NOT NULL,"
      " recounted_at BIGINT NOT NULL)");
  run(db,
      "INSERT INTO store_state (id, schema_version, live_tokens, recounted_at)"
      " VALUES (1, 0, 0, 0) ON CONFLICT (id) DO NOTHING");

  run(db, NameOwnersTable);
  // Race times the server ran again from the players' replays.
  run(db,
      "CREATE TABLE IF NOT EXISTS verified_times ("
      " id BIGSERIAL PRIMARY KEY,"
      " track INTEGER NOT NULL,"
      " laps INTEGER NOT NULL,"
      " name TEXT NOT NULL,"
      " car INTEGER NOT NULL,"
      " race_time INTEGER NOT NULL,"
      " best_lap INTEGER NOT NULL,"
      " submitted_at BIGINT NOT NULL)");
  run(db, VerifiedTimesIndex);
  run(db, (std::string("CREATE OR REPLACE VIEW best_verified_times AS") + BestVerifiedTimesSelect)
              .c_str());
  // The replays of the times on the boards (score_store.h); a database from
  // before they were kept gains the tables empty.
  run(db,
      "CREATE TABLE IF NOT EXISTS replays ("
      " time_id BIGINT PRIMARY KEY,"
      " size INTEGER NOT NULL,"
      " kept INTEGER NOT NULL,"
      " lap_times TEXT NOT NULL,"
      " frames INTEGER NOT NULL,"
      " key_changes INTEGER NOT NULL,"
      " shortest_press INTEGER NOT NULL,"
      " clock_at_limit INTEGER NOT NULL,"
      " pauses INTEGER NOT NULL)");
  run(db,
      "CREATE TABLE IF NOT EXISTS replay_files ("
      " time_id BIGINT PRIMARY KEY,"
      " bytes BYTEA NOT NULL)");

  const std::int64_t version =
      integer(run(db, "SELECT schema_version FROM store_state WHERE id = 1"), 0, 0);
  if (version < 2) {
    // Tables from before the best scores were kept: they are worked out once
    // from every stored score.
    run(db, "DELETE FROM best_scores");
    run(db,
        "INSERT INTO best_scores (name, score, score_id, submitted_at)"
        " SELECT DISTINCT ON (name) name, score, id, submitted_at FROM scores"
        " ORDER BY name, score DESC, id");
  }
  if (version < SchemaVersion)
    run(db, "UPDATE store_state SET schema_version = $1 WHERE id = 1", {number(SchemaVersion)});
  transaction.commit();
}

void PostgresScoreStore::checkWrite(PGconn* db, std::int64_t now) {
  runAgainIfLost(db,
                 "INSERT INTO health (id, checked_at) VALUES (1, $1)"
                 " ON CONFLICT (id) DO UPDATE SET checked_at = excluded.checked_at",
                 {number(now)});
}

// The count of live tokens grows by one with every token issued and is only
// set right (tokens used or expired taken off) when it reaches the cap, at
// most once a second: a submission then never writes the row every server
// process shares.
void PostgresScoreStore::recountLiveTokens(PGconn* db, std::int64_t now) {
  run(db,
      "UPDATE store_state SET recounted_at = $1, live_tokens ="
      " (SELECT COUNT(*) FROM tokens WHERE used_at IS NULL AND issued_at >= $2)"
      " WHERE id = 1",
      {number(now), number(now - tokenLifetime_)});
}

template <class Write>
auto PostgresScoreStore::noting(Write write) -> decltype(write()) {
  try {
    auto result = write();
    const std::lock_guard lock(stateMutex_);
    problem_.clear();
    return result;
  } catch (const StorageProblem& problem) {
    const std::lock_guard lock(stateMutex_);
    problem_ = problem.what();
    throw;
  }
}

std::optional<std::string> PostgresScoreStore::issueToken(std::int64_t now) {
  return noting([&]() -> std::optional<std::string> {
    const Lease lease = borrow();
    PGconn* db = lease.get();
    const std::string oldest = number(now - tokenLifetime_);
    Transaction transaction(db);
    // Forgotten a thousand at a time, leaving rows that another process is
    // deleting to it: two servers never wait for each other here.
    run(db,
        "DELETE FROM tokens WHERE token IN (SELECT token FROM tokens WHERE issued_at < $1"
        " LIMIT 1000 FOR UPDATE SKIP LOCKED)",
        {oldest});
    if (limits_.maxLiveTokens > 0) {
      // The shared count's row lock makes the servers' token requests take
      // turns, so the cap holds across all of them.
      const Result state =
          run(db, "SELECT live_tokens, recounted_at FROM store_state WHERE id = 1 FOR UPDATE");
      std::int64_t live = integer(state, 0, 0);
      if (live >= limits_.maxLiveTokens && integer(state, 0, 1) != now) {
        recountLiveTokens(db, now);
        live = integer(run(db, "SELECT live_tokens FROM store_state WHERE id = 1"), 0, 0);
      }
      if (live >= limits_.maxLiveTokens) {
        transaction.commit();
        return std::nullopt;
      }
      run(db, "UPDATE store_state SET live_tokens = live_tokens + 1 WHERE id = 1");
    }
    std::string token = randomToken();
    run(db, "INSERT INTO tokens (token, issued_at) VALUES ($1, $2)", {token, number(now)});
    transaction.commit();
    return token;
  });
}

SubmitOutcome PostgresScoreStore::submit(const Submission& submission, std::int64_t now) {
  return noting([&] {
    const Lease lease = borrow();
    PGconn* db = lease.get();
    const std::string oldest = number(now - tokenLifetime_);
    Transaction transaction(db);
    // Of two transactions using one token, the second waits for the first
    // and then finds used_at set: only one of them changes the row.
    const Result used = run(db,
                            "UPDATE tokens SET used_at = $2"
                            " WHERE token = $1 AND issued_at >= $3 AND used_at IS NULL",
                            {submission.token, number(now), oldest});
    if (changedRows(used) == 0) {
      const Result known = run(db, "SELECT 1 FROM tokens WHERE token = $1 AND issued_at >= $2",
                               {submission.token, oldest});
      return PQntuples(known.get()) == 0 ? SubmitOutcome::UnknownToken : SubmitOutcome::UsedToken;
    }
    // Two first submissions of one name with different keys: the second's
    // claim waits for the first's transaction and then finds the name taken.
    if (!submission.owner.empty())
      run(db, ClaimName, {submission.name, submission.owner, number(now)});
    const Result owner =
        run(db, "SELECT public_key FROM name_owners WHERE name = $1", {submission.name});
    if (PQntuples(owner.get()) > 0 && text(owner, 0, 0) != submission.owner)
      return SubmitOutcome::NameTaken;
    const Result stored =
        run(db,
            "INSERT INTO scores (name, score, extra, submitted_at)"
            " VALUES ($1, $2, $3, $4) RETURNING id",
            {submission.name, number(submission.score), submission.extra, number(now)});
    // Only a better score replaces the player's best; of equal ones the
    // first stored stays, also when two servers store them at once.
    run(db,
        "INSERT INTO best_scores (name, score, score_id, submitted_at)"
        " VALUES ($1, $2, $3, $4)"
        " ON CONFLICT (name) DO UPDATE SET score = excluded.score,"
        "  score_id = excluded.score_id, submitted_at = excluded.submitted_at"
        " WHERE excluded.score > best_scores.score"
        "  OR (excluded.score = best_scores.score AND excluded.score_id < best_scores.score_id)",
        {submission.name, number(submission.score), text(stored, 0, 0), number(now)});
    transaction.commit();
    return SubmitOutcome::Stored;
  });
}

std::vector<LeaderboardEntry> PostgresScoreStore::leaderboard(int limit) {
  const Lease db = borrow();
  const Result rows = runAgainIfLost(db.get(),
                                     "SELECT name, score, submitted_at FROM best_scores"
                                     " ORDER BY score DESC, score_id LIMIT $1",
                                     {number(limit)});
  std::vector<LeaderboardEntry> entries;
  for (int row = 0; row < PQntuples(rows.get()); ++row) {
    LeaderboardEntry entry;
    entry.rank = row + 1;
    entry.name = text(rows, row, 0);
    entry.score = static_cast<std::int32_t>(integer(rows, row, 1));
    entry.submittedAt = integer(rows, row, 2);
    entries.push_back(std::move(entry));
  }
  return entries;
}

SubmitOutcome PostgresScoreStore::storeVerified(const VerifiedTime& time, std::int64_t now) {
  return noting([&] {
    const Lease lease = borrow();
    PGconn* db = lease.get();
    Transaction transaction(db);
    run(db, ClaimName, {time.name, time.owner, number(now)});
    // The owner's row stays locked to the end: two times of one name sent to
    // two servers at once are stored one after the other, so only the better
    // keeps its replay.
    const Result owner =
        run(db, "SELECT public_key FROM name_owners WHERE name = $1 FOR UPDATE", {time.name});
    if (PQntuples(owner.get()) > 0 && text(owner, 0, 0) != time.owner)
      return SubmitOutcome::NameTaken;
    const std::string track = number(time.track);
    const std::string laps = number(time.laps);
    const Result best = run(db, NamesBestTime, {track, laps, time.name});
    const bool namesBest = PQntuples(best.get()) == 0 || time.raceTime < integer(best, 0, 0);
    if (namesBest) {
      run(db, DropNamesReplayFiles, {track, laps, time.name});
      run(db, DropNamesReplays, {track, laps, time.name});
    }
    const Result stored =
        run(db,
            "INSERT INTO verified_times (track, laps, name, car, race_time, best_lap, submitted_at)"
            " VALUES ($1, $2, $3, $4, $5, $6, $7) RETURNING id",
            {track, laps, time.name, number(time.car), number(time.raceTime), number(time.bestLap),
             number(now)});
    if (namesBest && !time.replay.empty())
      keepReplay(db, text(stored, 0, 0), time);
    transaction.commit();
    return SubmitOutcome::Stored;
  });
}

void PostgresScoreStore::keepReplay(PGconn* db, const std::string& timeId,
                                    const VerifiedTime& time) {
  const bool kept = keepsReplayBytes(time.replay.size(), limits_);
  const InputFigures& figures = time.figures;
  run(db, InsertReplay,
      {timeId, number(static_cast<std::int64_t>(time.replay.size())), number(kept ? 1 : 0),
       lapTimesText(time.lapTimes), number(figures.frames), number(figures.keyChanges),
       number(figures.shortestPress), number(figures.clockAtLimitFrames), number(figures.pauses)});
  if (!kept)
    return;
  run(db, InsertReplayFile, {timeId, time.replay}, {.lastValueIsBytes = true});
  const std::int64_t toFree = replayBytesToFree(integer(run(db, KeptReplayBytes), 0, 0), limits_);
  if (toFree == 0)
    return;
  run(db, MarkReplaysToDrop, {number(toFree)});
  run(db, DropMarkedReplayFiles);
  run(db, UnmarkDroppedReplays);
}

namespace {

// The entry of a board query's row from column `first` on: name, race
// time, best lap, submitted, id, kept, laps.
TrackBoardEntry boardEntryOf(const Result& rows, int row, int first) {
  TrackBoardEntry entry;
  entry.name = text(rows, row, first);
  entry.raceTime = static_cast<std::int32_t>(integer(rows, row, first + 1));
  entry.bestLap = static_cast<std::int32_t>(integer(rows, row, first + 2));
  entry.submittedAt = integer(rows, row, first + 3);
  entry.timeId = integer(rows, row, first + 4);
  entry.replayKept = integer(rows, row, first + 5) == 1;
  entry.lapTimes = lapTimesOf(text(rows, row, first + 6));
  return entry;
}

}  // namespace

std::vector<TrackBoard> PostgresScoreStore::trackBoards(int limit) {
  const Lease db = borrow();
  const Result rows = runAgainIfLost(db.get(), TrackBoardsQuery, {number(limit)});
  std::vector<TrackBoard> boards;
  for (int row = 0; row < PQntuples(rows.get()); ++row) {
    addTrackBoardRow(boards, static_cast<std::int32_t>(integer(rows, row, 0)),
                     static_cast<std::int32_t>(integer(rows, row, 1)), boardEntryOf(rows, row, 2));
  }
  return boards;
}

TrackBoard PostgresScoreStore::trackBoard(std::int32_t track, std::int32_t laps, int limit) {
  const Lease db = borrow();
  const Result rows =
      runAgainIfLost(db.get(), TrackBoardQuery, {number(track), number(laps), number(limit)});
  TrackBoard board{track, laps, {}};
  for (int row = 0; row < PQntuples(rows.get()); ++row) {
    board.entries.push_back(boardEntryOf(rows, row, 0));
    board.entries.back().rank = row + 1;
  }
  return board;
}

std::optional<std::string> PostgresScoreStore::replay(std::int64_t timeId) {
  const Lease db = borrow();
  const Result rows =
      runAgainIfLost(db.get(), ReplayFileQuery, {number(timeId)}, {.bytesResult = true});
  if (PQntuples(rows.get()) == 0)
    return std::nullopt;
  return text(rows, 0, 0);
}

std::vector<TimeFigures> PostgresScoreStore::timeFigures(std::int32_t track) {
  const Lease db = borrow();
  const Result rows = runAgainIfLost(db.get(), TimeFiguresQuery, {number(track)});
  std::vector<TimeFigures> figures;
  for (int row = 0; row < PQntuples(rows.get()); ++row) {
    TimeFigures time;
    time.timeId = integer(rows, row, 0);
    time.laps = static_cast<std::int32_t>(integer(rows, row, 1));
    time.rank = static_cast<int>(integer(rows, row, 2));
    time.name = text(rows, row, 3);
    time.raceTime = static_cast<std::int32_t>(integer(rows, row, 4));
    time.submittedAt = integer(rows, row, 5);
    time.replayKept = integer(rows, row, 6) == 1;
    time.figures.frames = static_cast<std::int32_t>(integer(rows, row, 7));
    time.figures.keyChanges = static_cast<std::int32_t>(integer(rows, row, 8));
    time.figures.shortestPress = static_cast<std::int32_t>(integer(rows, row, 9));
    time.figures.clockAtLimitFrames = static_cast<std::int32_t>(integer(rows, row, 10));
    time.figures.pauses = static_cast<std::int32_t>(integer(rows, row, 11));
    figures.push_back(std::move(time));
  }
  return figures;
}

std::vector<StoredScore> PostgresScoreStore::allScores() {
  const Lease db = borrow();
  const Result rows =
      runAgainIfLost(db.get(), "SELECT name, score, extra, submitted_at FROM scores ORDER BY id");
  std::vector<StoredScore> scores;
  for (int row = 0; row < PQntuples(rows.get()); ++row) {
    scores.push_back({text(rows, row, 0), static_cast<std::int32_t>(integer(rows, row, 1)),
                      text(rows, row, 2), integer(rows, row, 3)});
  }
  return scores;
}

std::int64_t PostgresScoreStore::count(const char* sql, std::initializer_list<std::string> values) {
  const Lease db = borrow();
  return integer(runAgainIfLost(db.get(), sql, values), 0, 0);
}

std::int64_t PostgresScoreStore::scoreCount() {
  return count("SELECT COUNT(*) FROM scores");
}

std::int64_t PostgresScoreStore::tokenCount() {
  return count("SELECT COUNT(*) FROM tokens");
}

StoreHealth PostgresScoreStore::health(std::int64_t now) {
  StoreHealth health;
  {
    const std::lock_guard lock(stateMutex_);
    if (now != lastCheckAt_) {
      lastCheckAt_ = now;
      try {
        const Lease db = borrow();
        checkWrite(db.get(), now);
        lastCheckProblem_.clear();
      } catch (const std::runtime_error& error) {
        lastCheckProblem_ = error.what();
      }
    }
    health.problem = !lastCheckProblem_.empty() ? lastCheckProblem_ : problem_;
  }
  health.writable = health.problem.empty();
  try {
    health.scores = scoreCount();
    health.players = count("SELECT COUNT(*) FROM best_scores");
    health.liveTokens =
        count("SELECT COUNT(*) FROM tokens WHERE used_at IS NULL AND issued_at >= $1",
              {number(now - tokenLifetime_)});
  } catch (const std::runtime_error& error) {
    health.writable = false;
    if (health.problem.empty())
      health.problem = error.what();
  }
  return health;
}

std::int64_t PostgresScoreStore::removeName(const std::string& name) {
  const Lease lease = borrow();
  PGconn* db = lease.get();
  Transaction transaction(db);
  const std::int64_t removed = changedRows(run(db, "DELETE FROM scores WHERE name = $1", {name}));
  run(db, "DELETE FROM best_scores WHERE name = $1", {name});
  run(db, DropReplayFilesOfName, {name});
  run(db, DropReplaysOfName, {name});
  run(db, "DELETE FROM verified_times WHERE name = $1", {name});
  run(db, "DELETE FROM name_owners WHERE name = $1", {name});
  transaction.commit();
  return removed;
}

std::optional<RemovedTime> PostgresScoreStore::removeTime(std::int64_t timeId) {
  const Lease lease = borrow();
  PGconn* db = lease.get();
  const std::string id = number(timeId);
  Transaction transaction(db);
  const Result time = run(db, TimeToRemove, {id});
  if (PQntuples(time.get()) == 0)
    return std::nullopt;
  RemovedTime removed{text(time, 0, 0), static_cast<std::int32_t>(integer(time, 0, 1)),
                      static_cast<std::int32_t>(integer(time, 0, 2)),
                      static_cast<std::int32_t>(integer(time, 0, 3)), false};
  removed.hadReplay = changedRows(run(db, DropReplayFileOfTime, {id})) > 0;
  run(db, DropReplayOfTime, {id});
  run(db, DropTime, {id});
  transaction.commit();
  return removed;
}

}  // namespace scoreserver
