/*
 * Keeps scores, one-time tokens, name owners, verified race times and their replays in one SQLite
 * file through two connections. db_ takes every write under mutex_, and its table writes each run
 * inside a Transaction opened with BEGIN IMMEDIATE. reader_ is opened read-only once the tables
 * exist and serves the boards and counts under readerMutex_. Statement wraps a prepared statement
 * and turns each failing result code into a StorageProblem for the listed storage codes, or a
 * std::runtime_error otherwise. Writes that go through noting remember the last storage problem,
 * which health reports together with the result of its own test write.
 */
#include "sqlite_score_store.h"

#include <algorithm>
#include <ctime>
#include <stdexcept>

namespace scoreserver {

// Masks the code to its low byte, SQLite's primary result code, so extended codes map too:
// SQLITE_IOERR_WRITE is 778, and 778 & 0xff = 10, which is SQLITE_IOERR. Codes not listed give
// nullopt, and throwDatabaseError then throws a plain runtime_error carrying SQLite's own message.
std::optional<std::string> storageProblemReason(int code) {
  switch (code & 0xff) {
    case SQLITE_READONLY:
      return "the score database is read-only";
    case SQLITE_FULL:
      return "the score database is full";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "the score database is busy";
    case SQLITE_IOERR:
      return "the score database cannot be written (input/output error)";
    case SQLITE_CANTOPEN:
      return "the score database cannot be opened";
    case SQLITE_PERM:
      return "the score database may not be written";
    default:
      return std::nullopt;
  }
}

namespace {

// Storage problems get a sentence meant for the user and a type of their own, so noting can catch
// and remember them; any other failure carries the connection's latest error message.
[[noreturn]] void throwDatabaseError(sqlite3* db, int code) {
  if (const auto reason = storageProblemReason(code))
    throw StorageProblem(*reason);
  throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(db));
}

// Lets unique_ptr finalize the statement on every exit path, including a throw from check.
struct Finalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// A prepared statement whose values are bound, never pasted into the SQL.
class Statement {
 public:
  // The length -1 makes SQLite read the SQL up to its terminating zero; check throws before
  // statement_ takes the handle when preparing fails.
  Statement(sqlite3* db, const char* sql) : db_(db) {
    sqlite3_stmt* raw = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &raw, nullptr));
    statement_.reset(raw);
  }

  Statement& bind(int index, std::int64_t value) {
    check(sqlite3_bind_int64(statement_.get(), index, value));
    return *this;
  }
  // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the bound string may be a temporary
  // that is gone before step runs. The explicit size keeps any zero byte inside the value.
  Statement& bind(int index, const std::string& value) {
    check(sqlite3_bind_text(statement_.get(), index, value.data(), static_cast<int>(value.size()),
                            SQLITE_TRANSIENT));
    return *this;
  }
  // Bytes kept as they are, never read as text.
  Statement& bindBytes(int index, const std::string& value) {
    check(sqlite3_bind_blob(statement_.get(), index, value.data(), static_cast<int>(value.size()),
                            SQLITE_TRANSIENT));
    return *this;
  }

  // Answers whether a row is ready to read.
  bool step() {
    // Any code other than a row or the end of the rows throws through check, so false always means
    // the statement ran to completion.
    const int code = sqlite3_step(statement_.get());
    if (code == SQLITE_ROW)
      return true;
    if (code == SQLITE_DONE)
      return false;
    check(code);
    return false;
  }

  std::int64_t integer(int column) { return sqlite3_column_int64(statement_.get(), column); }
  std::string text(int column) {
    // The text is fetched before its byte count, the order SQLite needs for the count to match the
    // returned text; a NULL column yields a null pointer and so an empty string.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), column));
    const int size = sqlite3_column_bytes(statement_.get(), column);
    return data != nullptr ? std::string(data, static_cast<std::size_t>(size)) : std::string();
  }
  std::string bytes(int column) {
    // A NULL column and a zero-length blob both give an empty string.
    const auto* data = static_cast<const char*>(sqlite3_column_blob(statement_.get(), column));
    const int size = sqlite3_column_bytes(statement_.get(), column);
    return data != nullptr ? std::string(data, static_cast<std::size_t>(size)) : std::string();
  }

 private:
  // Throws for anything but SQLITE_OK; step deals with SQLITE_ROW and SQLITE_DONE before calling
  // this.
  void check(int code) const {
    if (code != SQLITE_OK)
      throwDatabaseError(db_, code);
  }

  sqlite3* db_;
  std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
};

// BEGIN IMMEDIATE takes the write lock at once, so two servers on one file
// wait for each other instead of failing half-way; a transaction that is not
// committed is rolled back.
class Transaction {
 public:
  // If the write lock cannot be taken within the connection's busy timeout, the constructor
  // throws, no Transaction exists, and nothing is rolled back.
  explicit Transaction(sqlite3* db) : db_(db) { run("BEGIN IMMEDIATE"); }
  // Runs on early returns and on exceptions, so every path that skips commit undoes its writes.
  // The ROLLBACK result is ignored because a destructor must not throw.
  ~Transaction() {
    if (!done_)
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // done_ is set only after COMMIT succeeds, so a failed COMMIT is still rolled back by the
  // destructor.
  void commit() {
    run("COMMIT");
    done_ = true;
  }

 private:
  void run(const char* sql) {
    const int code = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
      throwDatabaseError(db_, code);
  }

  sqlite3* db_;
  bool done_ = false;
};

}  // namespace

SqliteScoreStore::SqliteScoreStore(const std::filesystem::path& file,
                                   std::int64_t tokenLifetimeSeconds, const StoreLimits& limits)
    : tokenLifetime_(tokenLifetimeSeconds), limits_(limits) {
  db_ = open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  try {
    // The write-ahead log lets the board be read while a score is written;
    // FULL makes every commit durable before it is answered.
    execute("PRAGMA journal_mode = WAL");
    execute("PRAGMA synchronous = FULL");
    // Turns the byte limit into pages. With 4096-byte pages, a 10 MB limit of 10485760 bytes gives
    // 2560 pages, and a limit smaller than one page still allows one page. A write past the cap
    // fails with SQLITE_FULL, reported as the database being full.
    if (limits_.maxDatabaseBytes > 0) {
      Statement pageSize(db_.get(), "PRAGMA page_size");
      pageSize.step();
      const std::int64_t pages =
          std::max<std::int64_t>(1, limits_.maxDatabaseBytes / pageSize.integer(0));
      execute(("PRAGMA max_page_count = " + std::to_string(pages)).c_str());
    }
    createOrUpgrade();
    // An upgrade may have left a large write-ahead log; it is folded into
    // the file now, while no reader can hold it back.
    execute("PRAGMA wal_checkpoint(TRUNCATE)");
    // A server that cannot store a score should say so now, not to the first
    // player who sends one.
    checkWrite(static_cast<std::int64_t>(std::time(nullptr)));
  } catch (const std::runtime_error& error) {
    // Any failure during setup is rethrown naming the file and what must be writable, with the
    // underlying message in between.
    throw std::runtime_error("cannot write the database " + file.string() + ": " + error.what() +
                             " (the file, its folder and its -wal and -shm files must be "
                             "writable, on a disk with room)");
  }
  // Opened only after createOrUpgrade has committed, so the reader finds every table. It sits
  // outside the try, so a failure here keeps open's own message.
  reader_ = open(file, SQLITE_OPEN_READONLY);
  // Counts the tokens still usable at start-up, the same condition that issueTokenLocked and
  // submitLocked keep liveTokens_ in step with, so the maxLiveTokens limit also counts tokens
  // issued before a restart.
  Statement live(db_.get(),
                 "SELECT COUNT(*) FROM tokens WHERE used_at IS NULL AND issued_at >= ?1");
  live.bind(1, static_cast<std::int64_t>(std::time(nullptr)) - tokenLifetime_).step();
  liveTokens_ = live.integer(0);
}

// Upserts the single health row so the check is a real committed write through the writer
// connection, taking the write lock and reaching the log and the disk.
void SqliteScoreStore::checkWrite(std::int64_t now) {
  Transaction transaction(db_.get());
  Statement(db_.get(), "INSERT OR REPLACE INTO health (id, checked_at) VALUES (1, ?1)")
      .bind(1, now)
      .step();
  transaction.commit();
}

template <class Write>
auto SqliteScoreStore::noting(Write write) -> decltype(write()) {
  try {
    auto result = write();
    problem_.clear();
    return result;
  } catch (const StorageProblem& problem) {
    problem_ = problem.what();
    throw;
  }
}

StoreHealth SqliteScoreStore::health(std::int64_t now) {
  StoreHealth health;
  {
    const std::lock_guard lock(mutex_);
    // The test write runs at most once per distinct now, so many health requests with the same
    // time cost one write. A failure's message stays in lastCheckProblem_ until a later check
    // succeeds.
    if (now != lastCheckAt_) {
      lastCheckAt_ = now;
      try {
        checkWrite(now);
        lastCheckProblem_.clear();
      } catch (const std::runtime_error& error) {
        lastCheckProblem_ = error.what();
      }
    }
    // The test write's own problem takes precedence over the one left by the last ordinary write.
    health.problem = !lastCheckProblem_.empty() ? lastCheckProblem_ : problem_;
    health.liveTokens = liveTokens_;
  }
  health.writable = health.problem.empty();
  // The counts are read on reader_ under its own mutex after mutex_ is released, so a slow count
  // does not hold up writes. A failing read marks the store not writable but keeps an earlier
  // problem's message.
  try {
    const std::lock_guard lock(readerMutex_);
    Statement scores(reader_.get(), "SELECT COUNT(*) FROM scores");
    scores.step();
    health.scores = scores.integer(0);
    Statement players(reader_.get(), "SELECT COUNT(*) FROM best_scores");
    players.step();
    health.players = players.integer(0);
  } catch (const std::runtime_error& error) {
    health.writable = false;
    if (health.problem.empty())
      health.problem = error.what();
  }
  return health;
}

std::unique_ptr<sqlite3, SqliteScoreStore::Closer> SqliteScoreStore::open(
    const std::filesystem::path& file, int flags) {
  sqlite3* raw = nullptr;
  // The handle is owned even when opening fails, since SQLite may return one that still has to be
  // closed; a null handle means SQLite could not allocate one.
  const int code = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
  std::unique_ptr<sqlite3, Closer> db(raw);
  if (code != SQLITE_OK) {
    throw std::runtime_error("cannot open the database " + file.string() + ": " +
                             (raw != nullptr ? sqlite3_errmsg(raw) : "out of memory"));
  }
  // Each connection waits up to 5000 milliseconds for a lock held by the other connection or
  // another process before failing with SQLITE_BUSY.
  sqlite3_busy_timeout(db.get(), 5000);
  return db;
}

void SqliteScoreStore::createOrUpgrade() {
  // Every table, index, view and version change lands in one transaction, so a file is either
  // brought fully up to date or left as it was.
  Transaction transaction(db_.get());
  execute(
      "CREATE TABLE IF NOT EXISTS scores ("
      " id INTEGER PRIMARY KEY,"
      " name TEXT NOT NULL,"
      " score INTEGER NOT NULL,"
      " extra TEXT NOT NULL,"
      " submitted_at INTEGER NOT NULL)");
  execute("CREATE INDEX IF NOT EXISTS scores_by_name ON scores (name, score DESC, id)");
  execute(
      "CREATE TABLE IF NOT EXISTS tokens ("
      " token TEXT PRIMARY KEY,"
      " issued_at INTEGER NOT NULL,"
      " used_at INTEGER)");
  execute("CREATE INDEX IF NOT EXISTS tokens_by_age ON tokens (issued_at)");
  // Each player's best score, kept as scores are stored, so that the board
  // reads a hundred rows of an index whatever the number of scores.
  execute(
      "CREATE TABLE IF NOT EXISTS best_scores ("
      " name TEXT PRIMARY KEY,"
      " score INTEGER NOT NULL,"
      " score_id INTEGER NOT NULL,"
      " submitted_at INTEGER NOT NULL)");
  execute("CREATE INDEX IF NOT EXISTS best_scores_by_rank ON best_scores (score DESC, score_id)");
  // One row that the start-up and health checks write.
  execute(
      "CREATE TABLE IF NOT EXISTS health ("
      " id INTEGER PRIMARY KEY CHECK (id = 1),"
      " checked_at INTEGER NOT NULL)");
  execute(NameOwnersTable);
  // Race times the server ran again from the players' replays.
  execute(
      "CREATE TABLE IF NOT EXISTS verified_times ("
      " id INTEGER PRIMARY KEY,"
      " track INTEGER NOT NULL,"
      " laps INTEGER NOT NULL,"
      " name TEXT NOT NULL,"
      " car INTEGER NOT NULL,"
      " race_time INTEGER NOT NULL,"
      " best_lap INTEGER NOT NULL,"
      " submitted_at INTEGER NOT NULL)");
  execute(VerifiedTimesIndex);
  execute(
      (std::string("CREATE VIEW IF NOT EXISTS best_verified_times AS") + BestVerifiedTimesSelect)
          .c_str());
  // The replays of the times on the boards (score_store.h); a file from
  // before they were kept gains the tables empty.
  execute(
      "CREATE TABLE IF NOT EXISTS replays ("
      " time_id INTEGER PRIMARY KEY,"
      " size INTEGER NOT NULL,"
      " kept INTEGER NOT NULL,"
      " lap_times TEXT NOT NULL,"
      " frames INTEGER NOT NULL,"
      " key_changes INTEGER NOT NULL,"
      " shortest_press INTEGER NOT NULL,"
      " clock_at_limit INTEGER NOT NULL,"
      " pauses INTEGER NOT NULL)");
  execute(
      "CREATE TABLE IF NOT EXISTS replay_files ("
      " time_id INTEGER PRIMARY KEY,"
      " bytes BLOB NOT NULL)");

  std::int64_t fileVersion = 0;
  {
    Statement version(db_.get(), "PRAGMA user_version");
    version.step();
    fileVersion = version.integer(0);
  }
  if (fileVersion < 2) {
    // A file from before the best scores were kept: they are worked out once
    // from every stored score.
    execute("DELETE FROM best_scores");
    // Keeps each name's first highest score. For scores 50 (id 3), 70 (id 5) and 70 (id 9) under
    // one name, ordering by score DESC, then id, places id 5 first; submitLocked's upsert makes
    // the same choice.
    execute(
        "INSERT INTO best_scores (name, score, score_id, submitted_at)"
        " SELECT name, score, id, submitted_at FROM ("
        "  SELECT name, score, id, submitted_at,"
        "    ROW_NUMBER() OVER (PARTITION BY name ORDER BY score DESC, id) AS place"
        "  FROM scores)"
        " WHERE place = 1");
  }
  // The version is only raised, so a file that already has a higher one keeps it.
  if (fileVersion < SchemaVersion)
    execute(("PRAGMA user_version = " + std::to_string(SchemaVersion)).c_str());
  transaction.commit();
}

void SqliteScoreStore::execute(const char* sql) {
  const int code = sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr);
  if (code != SQLITE_OK)
    throwDatabaseError(db_.get(), code);
}

// Tokens are written on db_ under mutex_, which also guards liveTokens_ and problem_.
std::optional<std::string> SqliteScoreStore::issueToken(std::int64_t now) {
  const std::lock_guard lock(mutex_);
  return noting([&] { return issueTokenLocked(now); });
}

std::optional<std::string> SqliteScoreStore::issueTokenLocked(std::int64_t now) {
  Transaction transaction(db_.get());
  // Expired unused tokens are deleted first, and their number is taken off liveTokens_. The floor
  // at zero keeps the count from going negative.
  Statement(db_.get(), "DELETE FROM tokens WHERE issued_at < ?1 AND used_at IS NULL")
      .bind(1, now - tokenLifetime_)
      .step();
  liveTokens_ = std::max<std::int64_t>(0, liveTokens_ - sqlite3_changes(db_.get()));
  // Used tokens are not counted as live, so this second delete, which now finds only expired used
  // rows, leaves the count alone.
  Statement(db_.get(), "DELETE FROM tokens WHERE issued_at < ?1")
      .bind(1, now - tokenLifetime_)
      .step();
  std::optional<std::string> token;
  // A maxLiveTokens of 0 means no limit. At the limit no token is made, yet the cleanup is still
  // committed and nullopt is returned: with a limit of 100000 and 100000 live tokens, requests get
  // nullopt until some expire or are used.
  if (limits_.maxLiveTokens == 0 || liveTokens_ < limits_.maxLiveTokens) {
    token = randomToken();
    Statement(db_.get(), "INSERT INTO tokens (token, issued_at) VALUES (?1, ?2)")
        .bind(1, *token)
        .bind(2, now)
        .step();
  }
  transaction.commit();
  // The count rises only after the commit, so a failed commit leaves it matching the table.
  if (token)
    ++liveTokens_;
  return token;
}

SubmitOutcome SqliteScoreStore::submit(const Submission& submission, std::int64_t now) {
  const std::lock_guard lock(mutex_);
  return noting([&] { return submitLocked(submission, now); });
}

SubmitOutcome SqliteScoreStore::submitLocked(const Submission& submission, std::int64_t now) {
  Transaction transaction(db_.get());
  // A token older than the lifetime is reported as unknown rather than used. Either early return
  // rolls back without writing anything.
  Statement lookup(db_.get(),
                   "SELECT used_at IS NOT NULL FROM tokens WHERE token = ?1 AND issued_at >= ?2");
  lookup.bind(1, submission.token).bind(2, now - tokenLifetime_);
  if (!lookup.step())
    return SubmitOutcome::UnknownToken;
  if (lookup.integer(0) != 0)
    return SubmitOutcome::UsedToken;
  // A submission carrying a key first runs ClaimName with the name, key and time, and the owner
  // lookup after it decides. A name with no owner row is open to anyone, while an owned name needs
  // exactly that key. Returning NameTaken rolls the claim back with everything else.
  if (!submission.owner.empty()) {
    Statement(db_.get(), ClaimName)
        .bind(1, submission.name)
        .bind(2, submission.owner)
        .bind(3, now)
        .step();
  }
  Statement owner(db_.get(), "SELECT public_key FROM name_owners WHERE name = ?1");
  owner.bind(1, submission.name);
  if (owner.step() && owner.text(0) != submission.owner)
    return SubmitOutcome::NameTaken;

  // The token is marked used in the same transaction that stores the score, so the two are
  // committed together or not at all.
  Statement(db_.get(), "UPDATE tokens SET used_at = ?2 WHERE token = ?1")
      .bind(1, submission.token)
      .bind(2, now)
      .step();
  // sqlite3_last_insert_rowid below reads this scores row's id, which becomes
  // best_scores.score_id, the tie-breaker in the board's order.
  Statement(db_.get(),
            "INSERT INTO scores (name, score, extra, submitted_at) VALUES (?1, ?2, ?3, ?4)")
      .bind(1, submission.name)
      .bind(2, submission.score)
      .bind(3, submission.extra)
      .bind(4, now)
      .step();
  // Only a better score replaces the player's best: of equal ones the first
  // stays.
  Statement(db_.get(),
            "INSERT INTO best_scores (name, score, score_id, submitted_at)"
            " VALUES (?1, ?2, ?3, ?4)"
            " ON CONFLICT (name) DO UPDATE SET score = excluded.score,"
            "  score_id = excluded.score_id, submitted_at = excluded.submitted_at"
            " WHERE excluded.score > best_scores.score")
      .bind(1, submission.name)
      .bind(2, submission.score)
      .bind(3, sqlite3_last_insert_rowid(db_.get()))
      .bind(4, now)
      .step();
  transaction.commit();
  // The spent token is no longer live; this runs only after the commit has succeeded.
  liveTokens_ = std::max<std::int64_t>(0, liveTokens_ - 1);
  return SubmitOutcome::Stored;
}

// Ranks are row positions, so equal scores get different ranks, with the lower score_id first.
std::vector<LeaderboardEntry> SqliteScoreStore::leaderboard(int limit) {
  const std::lock_guard lock(readerMutex_);
  Statement query(reader_.get(),
                  "SELECT name, score, submitted_at FROM best_scores"
                  " ORDER BY score DESC, score_id LIMIT ?1");
  query.bind(1, limit);
  std::vector<LeaderboardEntry> entries;
  while (query.step()) {
    LeaderboardEntry entry;
    entry.rank = static_cast<int>(entries.size()) + 1;
    entry.name = query.text(0);
    entry.score = static_cast<std::int32_t>(query.integer(1));
    entry.submittedAt = query.integer(2);
    entries.push_back(std::move(entry));
  }
  return entries;
}

// The reader connection never writes: its data version moves with every
// commit of the writer, or of another process on the file.
std::optional<std::int64_t> SqliteScoreStore::dataVersion() {
  const std::lock_guard lock(readerMutex_);
  Statement query(reader_.get(), "PRAGMA data_version");
  query.step();
  return query.integer(0);
}

// Every stored score, in ascending id.
std::vector<StoredScore> SqliteScoreStore::allScores() {
  const std::lock_guard lock(readerMutex_);
  Statement query(reader_.get(), "SELECT name, score, extra, submitted_at FROM scores ORDER BY id");
  std::vector<StoredScore> scores;
  while (query.step()) {
    scores.push_back({query.text(0), static_cast<std::int32_t>(query.integer(1)), query.text(2),
                      query.integer(3)});
  }
  return scores;
}

// Unlike submit, ClaimName runs for every time, whatever its key; the owner check then refuses a
// name that another key owns.
SubmitOutcome SqliteScoreStore::storeVerified(const VerifiedTime& time, std::int64_t now) {
  const std::lock_guard lock(mutex_);
  return noting([&] {
    Transaction transaction(db_.get());
    Statement(db_.get(), ClaimName).bind(1, time.name).bind(2, time.owner).bind(3, now).step();
    Statement owner(db_.get(), "SELECT public_key FROM name_owners WHERE name = ?1");
    owner.bind(1, time.name);
    if (owner.step() && owner.text(0) != time.owner)
      return SubmitOutcome::NameTaken;
    Statement best(db_.get(), NamesBestTime);
    best.bind(1, time.track).bind(2, time.laps).bind(3, time.name);
    // The time counts as the name's best on this track and lap count when NamesBestTime finds no
    // row, or when it is strictly faster. With an equal time, the drop statements and keepReplay
    // are skipped, so the earlier time's replay rows stay.
    const bool namesBest = !best.step() || time.raceTime < best.integer(0);
    if (namesBest) {
      for (const char* drop : {DropNamesReplayFiles, DropNamesReplays})
        Statement(db_.get(), drop).bind(1, time.track).bind(2, time.laps).bind(3, time.name).step();
    }
    Statement(db_.get(),
              "INSERT INTO verified_times"
              " (track, laps, name, car, race_time, best_lap, submitted_at)"
              " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
        .bind(1, time.track)
        .bind(2, time.laps)
        .bind(3, time.name)
        .bind(4, time.car)
        .bind(5, time.raceTime)
        .bind(6, time.bestLap)
        .bind(7, now)
        .step();
    // last_insert_rowid is the new verified_times id, which keys the replay rows. A time that is
    // not the best, or that has no replay, is stored without them.
    if (namesBest && !time.replay.empty())
      keepReplay(sqlite3_last_insert_rowid(db_.get()), time);
    transaction.commit();
    return SubmitOutcome::Stored;
  });
}

void SqliteScoreStore::keepReplay(std::int64_t timeId, const VerifiedTime& time) {
  // The figures row is written whether or not the bytes are kept; kept records which, and the
  // board queries read it back as replayKept.
  const bool kept = keepsReplayBytes(time.replay.size(), limits_);
  const InputFigures& figures = time.figures;
  Statement(db_.get(), InsertReplay)
      .bind(1, timeId)
      .bind(2, static_cast<std::int64_t>(time.replay.size()))
      .bind(3, kept ? 1 : 0)
      .bind(4, lapTimesText(time.lapTimes))
      .bind(5, figures.frames)
      .bind(6, figures.keyChanges)
      .bind(7, figures.shortestPress)
      .bind(8, figures.clockAtLimitFrames)
      .bind(9, figures.pauses)
      .step();
  if (!kept)
    return;
  // The new file is inserted before the total is read, so its bytes count toward the budget.
  Statement(db_.get(), InsertReplayFile).bind(1, timeId).bindBytes(2, time.replay).step();
  Statement total(db_.get(), KeptReplayBytes);
  total.step();
  const std::int64_t toFree = replayBytesToFree(total.integer(0), limits_);
  if (toFree == 0)
    return;
  // These statements run inside storeVerified's transaction, so trimming the budget commits or
  // rolls back together with the new time.
  Statement(db_.get(), MarkReplaysToDrop).bind(1, toFree).step();
  execute(DropMarkedReplayFiles);
  execute(UnmarkDroppedReplays);
}

namespace {

// The entry of a board query's row from column `first` on: name, race
// time, best lap, submitted, id, kept, laps.
TrackBoardEntry boardEntryOf(Statement& row, int first) {
  TrackBoardEntry entry;
  entry.name = row.text(first);
  entry.raceTime = static_cast<std::int32_t>(row.integer(first + 1));
  entry.bestLap = static_cast<std::int32_t>(row.integer(first + 2));
  entry.submittedAt = row.integer(first + 3);
  entry.timeId = row.integer(first + 4);
  entry.replayKept = row.integer(first + 5) == 1;
  // Only the value 1 in the kept column counts as a kept replay.
  entry.lapTimes = lapTimesOf(row.text(first + 6));
  return entry;
}

}  // namespace

std::vector<TrackBoard> SqliteScoreStore::trackBoards(int limit) {
  const std::lock_guard lock(readerMutex_);
  Statement query(reader_.get(), TrackBoardsQuery);
  query.bind(1, limit);
  std::vector<TrackBoard> boards;
  while (query.step()) {
    // Columns 0 and 1 hold the track and laps, and the entry starts at column 2. addTrackBoardRow
    // receives the rows in the query's order.
    addTrackBoardRow(boards, static_cast<std::int32_t>(query.integer(0)),
                     static_cast<std::int32_t>(query.integer(1)), boardEntryOf(query, 2));
  }
  return boards;
}

TrackBoard SqliteScoreStore::trackBoard(std::int32_t track, std::int32_t laps, int limit) {
  const std::lock_guard lock(readerMutex_);
  Statement query(reader_.get(), TrackBoardQuery);
  query.bind(1, track).bind(2, laps).bind(3, limit);
  // An unknown track or lap count gives a board with no entries, not an error; each rank is the
  // entry's 1-based position.
  TrackBoard board{track, laps, {}};
  while (query.step()) {
    board.entries.push_back(boardEntryOf(query, 0));
    board.entries.back().rank = static_cast<int>(board.entries.size());
  }
  return board;
}

std::optional<std::string> SqliteScoreStore::replay(std::int64_t timeId) {
  const std::lock_guard lock(readerMutex_);
  Statement query(reader_.get(), ReplayFileQuery);
  query.bind(1, timeId);
  // nullopt when the query finds no row for this id.
  if (!query.step())
    return std::nullopt;
  return query.bytes(0);
}

std::vector<TimeFigures> SqliteScoreStore::timeFigures(std::int32_t track) {
  const std::lock_guard lock(readerMutex_);
  Statement query(reader_.get(), TimeFiguresQuery);
  query.bind(1, track);
  std::vector<TimeFigures> rows;
  while (query.step()) {
    TimeFigures row;
    row.timeId = query.integer(0);
    row.laps = static_cast<std::int32_t>(query.integer(1));
    // The rank comes from the query itself here, unlike trackBoard, which numbers entries by
    // position.
    row.rank = static_cast<int>(query.integer(2));
    row.name = query.text(3);
    row.raceTime = static_cast<std::int32_t>(query.integer(4));
    row.submittedAt = query.integer(5);
    row.replayKept = query.integer(6) == 1;
    row.figures.frames = static_cast<std::int32_t>(query.integer(7));
    row.figures.keyChanges = static_cast<std::int32_t>(query.integer(8));
    row.figures.shortestPress = static_cast<std::int32_t>(query.integer(9));
    row.figures.clockAtLimitFrames = static_cast<std::int32_t>(query.integer(10));
    row.figures.pauses = static_cast<std::int32_t>(query.integer(11));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::int64_t SqliteScoreStore::scoreCount() {
  const std::lock_guard lock(readerMutex_);
  Statement query(reader_.get(), "SELECT COUNT(*) FROM scores");
  query.step();
  return query.integer(0);
}

std::int64_t SqliteScoreStore::tokenCount() {
  const std::lock_guard lock(readerMutex_);
  Statement query(reader_.get(), "SELECT COUNT(*) FROM tokens");
  query.step();
  return query.integer(0);
}

// Returns only the number of deleted scores rows, read straight after that delete because
// sqlite3_changes reflects the latest statement alone. The replay statements run while the name's
// verified_times rows still exist, and the owner row goes last. This write does not pass through
// noting, so problem_ keeps its value.
std::int64_t SqliteScoreStore::removeName(const std::string& name) {
  const std::lock_guard lock(mutex_);
  Transaction transaction(db_.get());
  Statement(db_.get(), "DELETE FROM scores WHERE name = ?1").bind(1, name).step();
  const std::int64_t removed = sqlite3_changes(db_.get());
  Statement(db_.get(), "DELETE FROM best_scores WHERE name = ?1").bind(1, name).step();
  Statement(db_.get(), DropReplayFilesOfName).bind(1, name).step();
  Statement(db_.get(), DropReplaysOfName).bind(1, name).step();
  Statement(db_.get(), "DELETE FROM verified_times WHERE name = ?1").bind(1, name).step();
  Statement(db_.get(), "DELETE FROM name_owners WHERE name = ?1").bind(1, name).step();
  transaction.commit();
  return removed;
}

std::optional<RemovedTime> SqliteScoreStore::removeTime(std::int64_t timeId) {
  const std::lock_guard lock(mutex_);
  Transaction transaction(db_.get());
  Statement time(db_.get(), TimeToRemove);
  time.bind(1, timeId);
  // An unknown id returns nullopt, and the transaction rolls back with nothing written.
  if (!time.step())
    return std::nullopt;
  RemovedTime removed{time.text(0), static_cast<std::int32_t>(time.integer(1)),
                      static_cast<std::int32_t>(time.integer(2)),
                      static_cast<std::int32_t>(time.integer(3)), false};
  Statement(db_.get(), DropReplayFileOfTime).bind(1, timeId).step();
  // Read straight after the file delete, so hadReplay tells whether bytes were stored for this
  // time, not only its figures.
  removed.hadReplay = sqlite3_changes(db_.get()) > 0;
  Statement(db_.get(), DropReplayOfTime).bind(1, timeId).step();
  Statement(db_.get(), DropTime).bind(1, timeId).step();
  transaction.commit();
  return removed;
}

}  // namespace scoreserver
