// The score server under load, as a table: submissions a second and the
// board's latency (median, 99th percentile) with 1k, 100k and 1M stored
// scores, alone and with four clients reading the page during submissions,
// on SQLite and on PostgreSQL. It starts the real server program on the
// loopback with a database filled beforehand (in the layout of every
// version, so an older server binary can be measured the same way), and
// stops it after each size. PostgreSQL is a server of the bench's own, made
// as the tests make theirs but syncing to disk as a real one does.
//
// Usage: vantorix_score_server_bench [--server PROGRAM] [--rows 1000,100000,1000000]
//                                    [--seconds N] [--engine sqlite|postgresql|both]
//                                    [-- server options...]
// It is built with the tests but not run by them: a million rows take a
// while to make.
//
// Then the replays: a race of the first track's own laps, recorded with the
// autopilot, is run again in this process (the processor time of one run),
// and sent to the server (with --game-folder and one, then two workers) by
// four clients at once, as fast as it verifies them: replays verified a
// second. `--replays-only` skips the table of scores.
#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "cars/autopilot.h"
#include "online/installation_key.h"
#include "online/replay_submission.h"
#include "online/score_record.h"
#include "players/text_encoding.h"
#include "race/replay_file.h"
#include "test_databases.h"
#include "world/race_world.h"
#include "world/replay_run.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Latencies {
  std::vector<double> ms;
  void add(double seconds) { ms.push_back(seconds * 1000.0); }
  double percentile(double p) {
    if (ms.empty())
      return 0.0;
    std::sort(ms.begin(), ms.end());
    const auto index = static_cast<std::size_t>(p / 100.0 * static_cast<double>(ms.size() - 1));
    return ms[index];
  }
};

void exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error != nullptr ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error("sqlite: " + message);
  }
}

// `rows` scores of rows / 10 players, in the tables every server version
// reads; a newer server adds what it needs as it starts.
void fillDatabase(const std::filesystem::path& file, int rows) {
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK)
    throw std::runtime_error("cannot make " + file.string());
  exec(db, "PRAGMA journal_mode = WAL");
  exec(db,
       "CREATE TABLE scores (id INTEGER PRIMARY KEY, name TEXT NOT NULL, score INTEGER NOT NULL,"
       " extra TEXT NOT NULL, submitted_at INTEGER NOT NULL);"
       "CREATE INDEX scores_by_name ON scores (name, score DESC, id);"
       "CREATE TABLE tokens (token TEXT PRIMARY KEY, issued_at INTEGER NOT NULL, used_at INTEGER);"
       "CREATE INDEX tokens_by_age ON tokens (issued_at);"
       "BEGIN");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(
      db, "INSERT INTO scores (name, score, extra, submitted_at) VALUES (?1, ?2, '', ?3)", -1,
      &insert, nullptr);
  std::mt19937 random(42);
  const int players = std::max(1, rows / 10);
  for (int i = 0; i < rows; ++i) {
    const std::string name = "Player " + std::to_string(random() % players);
    sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 2, static_cast<int>(random() % 1'000'000));
    sqlite3_bind_int64(insert, 3, 1'700'000'000 + i);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  exec(db, "COMMIT");
  sqlite3_close(db);
}

// The same tables and scores in a PostgreSQL database.
void fillPostgres(const std::string& url, int rows) {
  scoreserver::testing::DirectConnection db(scoreserver::testing::Engine::Postgres, url);
  db.execute(
      "CREATE TABLE scores (id BIGSERIAL PRIMARY KEY, name TEXT NOT NULL, score INTEGER NOT NULL,"
      " extra TEXT NOT NULL, submitted_at BIGINT NOT NULL);"
      "CREATE INDEX scores_by_name ON scores (name, score DESC, id);"
      "CREATE TABLE tokens (token TEXT PRIMARY KEY, issued_at BIGINT NOT NULL, used_at BIGINT);"
      "CREATE INDEX tokens_by_age ON tokens (issued_at);"
      "SELECT setseed(0.42)");
  const int players = std::max(1, rows / 10);
  db.execute(
      "INSERT INTO scores (name, score, extra, submitted_at)"
      " SELECT 'Player ' || floor(random() * " +
      std::to_string(players) +
      ")::int, floor(random() * 1000000)::int, '', 1700000000 + g"
      " FROM generate_series(0, " +
      std::to_string(rows - 1) + ") AS g");
  db.execute("ANALYZE");
}

class ServerProcess {
 public:
  ServerProcess(const std::string& program, const std::string& database,
                const std::filesystem::path& folder, const std::vector<std::string>& extra) {
    std::vector<std::string> arguments{program, "--port", "0", "--database", database};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const auto out = folder / "out.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (folder / "err.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
      argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int error = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
      throw std::runtime_error("cannot start " + program);
    // A large file of an older layout is brought up to date first.
    const auto start = Clock::now();
    while (secondsSince(start) < 600) {
      std::ifstream file(out);
      std::string line;
      std::getline(file, line);
      const std::size_t at = line.find("http://127.0.0.1:");
      if (at != std::string::npos) {
        port_ = std::stoi(line.substr(at + 17));
        startSeconds_ = secondsSince(start);
        return;
      }
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("the server did not start");
  }
  ~ServerProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  int port() const { return port_; }
  double startSeconds() const { return startSeconds_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  double startSeconds_ = 0;
};

httplib::Client clientFor(int port) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(10, 0);
  client.set_read_timeout(120, 0);
  client.set_keep_alive(true);
  return client;
}

// Board views for up to `seconds` (at least 3, at most `most`).
Latencies boardViews(int port, double seconds, int most, const std::atomic<bool>* stop = nullptr) {
  httplib::Client client = clientFor(port);
  Latencies latencies;
  const auto start = Clock::now();
  while (static_cast<int>(latencies.ms.size()) < most) {
    if (stop != nullptr ? stop->load()
                        : (latencies.ms.size() >= 3 && secondsSince(start) > seconds))
      break;
    const auto before = Clock::now();
    const auto answer = client.Get("/");
    if (!answer || answer->status != 200)
      throw std::runtime_error("the board was not answered");
    latencies.add(secondsSince(before));
  }
  return latencies;
}

// The game's two requests, again and again for `seconds`; answers how many
// were stored.
int submissions(int port, double seconds, int runner) {
  httplib::Client client = clientFor(port);
  const auto start = Clock::now();
  int stored = 0;
  while (secondsSince(start) < seconds) {
    const auto version = client.Get("/cgi/version.pl?version&prg=Vantorix");
    if (!version || version->status != 200)
      throw std::runtime_error("no token: " + (version ? version->body : std::string("no answer")));
    const std::string record =
        buildScoreRecord({"Bench " + std::to_string(runner) + "-" + std::to_string(stored),
                          500'000 + stored, '7', versionReplyToken(version->body), ""});
    const auto answer = client.Get("/cgi/version.pl?hs&prg=Vantorix&inf=" + EncodeText(record));
    if (!answer || answer->status != 200)
      throw std::runtime_error("a score was not stored");
    ++stored;
  }
  return stored;
}

// A race of the first track with its own laps and field, the autopilot at
// the keys, as the replay tool records it.
TReplay benchRace(const TReplayRunner& runner) {
  std::optional<TAutopilot> pilot;
  return runner.record(0, 0, 2024, [&pilot](TRaceWorld& world) {
    if (!pilot)
      pilot.emplace(world);
    return pilot->Step();
  });
}

double processorSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Replays verified a second by a server with `workers` workers, four
// clients sending the same replay for `seconds`. All four come from the
// loopback, so the server's limit per address is off.
double replaysPerSecond(const std::string& program, const std::string& replay, int workers,
                        double seconds) {
  char pattern[] = "/tmp/vantorix-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr)
    throw std::runtime_error("no temporary folder");
  const std::filesystem::path folder = pattern;
  double rate = 0;
  {
    const std::optional<TInstallationKey> key =
        TInstallationKey::loadOrCreate(folder / "Installation.key");
    if (!key)
      throw std::runtime_error("no installation key");
    ServerProcess server(
        program, (folder / "scores.db").string(), folder,
        {"--game-folder", VANTORIX_GAME_DIR, "--replay-workers", std::to_string(workers),
         "--replay-queue", "16", "--replays-per-minute", "0"});
    const std::string url = replayUploadUrl("x", "Bench", replay, *key);
    const std::string target = url.substr(url.find('/', 7));
    std::atomic<int> verified{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> clients;
    const auto start = Clock::now();
    for (int c = 0; c < 4; ++c) {
      clients.emplace_back([&] {
        httplib::Client client = clientFor(server.port());
        while (secondsSince(start) < seconds) {
          const auto answer = client.Post(target, replay, "application/octet-stream");
          if (answer && answer->status == 200)
            ++verified;
          else
            ++failed;
        }
      });
    }
    for (std::thread& client : clients)
      client.join();
    rate = verified / secondsSince(start);
    if (failed > 0)
      std::printf("(%d replays not verified)\n", failed.load());
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return rate;
}

void measureReplays(const std::string& program, double seconds) {
  const TReplayRunner runner(VANTORIX_GAME_DIR);
  const TReplay race = benchRace(runner);
  const std::vector<std::uint8_t> bytes = writeReplay(race);
  const std::string replay(bytes.begin(), bytes.end());
  constexpr int Runs = 5;
  const double before = processorSeconds();
  for (int i = 0; i < Runs; ++i)
    runner.run(race);
  const double perRun = (processorSeconds() - before) / Runs;
  std::printf(
      "\nreplay: %d laps, %u frames (%.1f s of race), %zu bytes; one run %.1f ms of "
      "processor\n",
      static_cast<int>(race.Laps), race.Frames, race.Frames / 90.0, bytes.size(), perRun * 1000);
  for (const int workers : {1, 2}) {
    std::printf("server, %d worker%s: %.1f replays verified a second\n", workers,
                workers == 1 ? "" : "s", replaysPerSecond(program, replay, workers, seconds));
    std::fflush(stdout);
  }
}

std::vector<int> parseRows(const std::string& text) {
  std::vector<int> rows;
  std::stringstream list(text);
  std::string item;
  while (std::getline(list, item, ','))
    rows.push_back(std::stoi(item));
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  std::string program = VANTORIX_SCORE_SERVER;
  std::vector<int> rowCounts{1000, 100'000, 1'000'000};
  double seconds = 5.0;
  std::string engines = "both";
  bool replaysOnly = false;
  std::vector<std::string> extra;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--") {
      extra.assign(argv + i + 1, argv + argc);
      break;
    }
    if (argument == "--replays-only") {
      replaysOnly = true;
      continue;
    }
    if (i + 1 == argc) {
      std::fprintf(stderr,
                   "usage: %s [--server PROGRAM] [--rows N,N,...] [--seconds N]"
                   " [--engine sqlite|postgresql|both] [--replays-only] [-- server options]\n",
                   argv[0]);
      return 2;
    }
    if (argument == "--server")
      program = argv[++i];
    else if (argument == "--rows")
      rowCounts = parseRows(argv[++i]);
    else if (argument == "--seconds")
      seconds = std::stod(argv[++i]);
    else if (argument == "--engine")
      engines = argv[++i];
  }
  if (replaysOnly) {
    measureReplays(program, seconds);
    return 0;
  }
  std::vector<scoreserver::testing::Engine> measured;
  if (engines != "postgresql")
    measured.push_back(scoreserver::testing::Engine::Sqlite);
  if (engines != "sqlite")
    measured.push_back(scoreserver::testing::Engine::Postgres);
  std::unique_ptr<scoreserver::testing::TestPostgres> postgres;
  if (engines != "sqlite") {
    try {
      postgres = std::make_unique<scoreserver::testing::TestPostgres>(true);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "PostgreSQL cannot be started: %s\n", error.what());
      return 1;
    }
  }

  std::printf("server: %s %s\n", program.c_str(), extra.empty() ? "" : "(with options)");
  std::printf("%-10s %10s %9s %10s %10s %12s %14s %14s\n", "engine", "scores", "start s",
              "board med", "board p99", "submit/s", "submit/s +4rd", "board p99 +4rd");
  for (const auto engine : measured) {
    for (const int rows : rowCounts) {
      const std::string engineName = scoreserver::testing::engineName(engine);
      char pattern[] = "/tmp/vantorix-bench-XXXXXX";
      if (mkdtemp(pattern) == nullptr)
        return 1;
      const std::filesystem::path folder = pattern;
      try {
        std::string database = (folder / "scores.db").string();
        if (engine == scoreserver::testing::Engine::Sqlite) {
          fillDatabase(database, rows);
        } else {
          database = postgres->newDatabase();
          fillPostgres(database, rows);
        }
        ServerProcess server(program, database, folder, extra);
        boardViews(server.port(), 0, 3);
        Latencies alone = boardViews(server.port(), 2 * seconds, 500);
        const double perSecond = submissions(server.port(), seconds, 0) / seconds;

        std::atomic<bool> stop{false};
        std::vector<Latencies> read(4);
        std::vector<std::thread> readers;
        for (int r = 0; r < 4; ++r)
          readers.emplace_back([&, r] { read[r] = boardViews(server.port(), 0, 1 << 30, &stop); });
        const auto start = Clock::now();
        const int stored = submissions(server.port(), seconds, 1);
        const double withReaders = stored / secondsSince(start);
        stop = true;
        Latencies together;
        for (std::thread& reader : readers)
          reader.join();
        for (const Latencies& latencies : read)
          together.ms.insert(together.ms.end(), latencies.ms.begin(), latencies.ms.end());
        std::printf("%-10s %10d %9.1f %8.2fms %8.2fms %12.1f %14.1f %12.2fms\n", engineName.c_str(),
                    rows, server.startSeconds(), alone.percentile(50), alone.percentile(99),
                    perSecond, withReaders, together.percentile(99));
        std::fflush(stdout);
      } catch (const std::exception& error) {
        std::printf("%-10s %10d failed: %s\n", engineName.c_str(), rows, error.what());
      }
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  }
  measureReplays(program, seconds);
  return 0;
}
