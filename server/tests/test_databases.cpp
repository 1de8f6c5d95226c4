/*
 * Provides the tests' databases: an SQLite file in a temporary folder, or a fresh database on a
 * PostgreSQL server that the test program starts for itself. Starting the server finds its
 * programs, picks an unprivileged user when running as root, runs initdb with a password file,
 * then starts postgres on a free loopback port and pings it until it answers, trying up to three
 * ports. instance() builds one shared server on first use and keeps the failure text, so later
 * callers get the same reason without another start. newDatabase numbers databases on that server,
 * and DirectConnection runs SQL over either a libpq or an SQLite handle.
 */
#include "test_databases.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

namespace scoreserver::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Debian keeps the server's programs out of the PATH, one folder for each
// major version: the newest is taken. VANTORIX_POSTGRES_BIN names another.
std::filesystem::path postgresPrograms() {
  // When the variable is set it wins outright: the folders are not searched and the named folder
  // is not checked for initdb.
  if (const char* chosen = std::getenv("VANTORIX_POSTGRES_BIN"))
    return chosen;
  std::vector<std::filesystem::path> found;
  std::error_code error;
  // The error_code overload means a missing /usr/lib/postgresql just leaves the loop empty and
  // reaches the clearer throw below.
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
    if (std::filesystem::exists(entry.path() / "bin" / "initdb"))
      found.push_back(entry.path() / "bin");
  }
  if (found.empty()) {
    throw std::runtime_error(
        "PostgreSQL's server programs (initdb, postgres) are not in /usr/lib/postgresql/*/bin: "
        "install the postgresql package (scripts/packages.sh tests) or set "
        "VANTORIX_POSTGRES_BIN");
  }
  // Orders by the number in the version folder's name, so 9 sorts before 16 where a text sort
  // would not; for {.../16/bin, .../9/bin} back() is .../16/bin. stoi throws on a non-numeric
  // folder that holds bin/initdb.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return std::stoi(a.parent_path().filename().string()) <
           std::stoi(b.parent_path().filename().string());
  });
  return found.back();
}

// Who runs the server: PostgreSQL refuses to run as root.
struct RunAs {
  bool switchUser = false;
  uid_t uid = 0;
  gid_t gid = 0;
};

// Not root: the default has switchUser false, uid and gid are ignored and the children run as the
// current user.
RunAs unprivilegedUser() {
  RunAs user;
  if (geteuid() != 0)
    return user;
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr)
    throw std::runtime_error(
        "the tests run as root and there is no user \"nobody\" to run "
        "PostgreSQL as");
  user.switchUser = true;
  user.uid = nobody->pw_uid;
  user.gid = nobody->pw_gid;
  return user;
}

// Starts a program as `user` with its output and errors going to `log`; the
// child only makes calls that are safe after a fork.
pid_t startAs(const RunAs& user, const std::vector<std::string>& arguments,
              const std::filesystem::path& log, bool endWithUs) {
  // argv points into the strings of `arguments`, which stay alive through execv; it is built
  // before the fork so the child need not allocate.
  std::vector<char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const std::string logName = log.string();
  // Taken before the fork so the child can compare it with getppid() below.
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0)
    throw std::runtime_error("cannot start " + arguments.front());
  if (pid == 0) {
    // O_APPEND lets the postgres tries on several ports share one log. Exit code 126 marks a
    // failed setup and 127 a failed execv, which the initdb error message relies on.
    const int out = open(logName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out < 0 || in < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 ||
        dup2(out, STDERR_FILENO) < 0)
      _exit(126);
    // Groups are dropped and the group set before setuid, since after giving up root the process
    // may no longer change them.
    if (user.switchUser &&
        (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0))
      _exit(126);
    // Should the test program die without stopping the server, the server
    // goes too (a fast shutdown). Set after the change of user, which
    // clears it.
    if (endWithUs && (prctl(PR_SET_PDEATHSIG, SIGINT) != 0 || getppid() != parent))
      _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// The exit code, or -1 when the program has not ended within `seconds` (it
// is then killed).
int waitFor(pid_t pid, double seconds) {
  // waitpid with WNOHANG never blocks, so the loop polls every 20 ms against a steady-clock
  // deadline.
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      // The blocking waitpid after the kill reaps the child, so no zombie is left.
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A program ended by a signal gives 128 plus its number, e.g. SIGINT (2) gives 130.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Binding to port 0 lets the kernel choose; the socket is closed before returning, so the port is
// only probably still free when postgres binds it, which is why the constructor retries.
int freeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  const bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
                     getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0;
  if (fd >= 0)
    close(fd);
  if (!bound)
    throw std::runtime_error("no free port on 127.0.0.1 for PostgreSQL");
  return ntohs(address.sin_port);
}

// Only hex digits, so with the "-Pw" suffix the password goes into a URL without escaping.
std::string randomHex(int length) {
  std::random_device device;
  constexpr char digits[] = "0123456789abcdef";
  std::string text;
  for (int i = 0; i < length; ++i)
    text.push_back(digits[device() % 16]);
  return text;
}

// The data folder and password file must belong to "nobody" for initdb and postgres, running as
// that user, to write and read them.
void giveTo(const RunAs& user, const std::filesystem::path& path) {
  if (user.switchUser && chown(path.c_str(), user.uid, user.gid) != 0)
    throw std::runtime_error("cannot give " + path.string() + " to the user nobody");
}

struct PgFinisher {
  void operator()(PGconn* db) const { PQfinish(db); }
};

// The unique_ptr owns the connection before the status check, so PQfinish still runs when the
// throw leaves. The empty notice processor keeps server notices out of the test output.
std::unique_ptr<PGconn, PgFinisher> pgConnect(const std::string& url) {
  std::unique_ptr<PGconn, PgFinisher> db(PQconnectdb(url.c_str()));
  if (PQstatus(db.get()) != CONNECTION_OK)
    throw std::runtime_error(std::string("cannot connect to the test database: ") +
                             PQerrorMessage(db.get()));
  PQsetNoticeProcessor(
      db.get(), [](void*, const char*) {}, nullptr);
  return db;
}

// The message is copied before PQclear, which frees the result it points into.
void pgExecute(PGconn* db, const std::string& sql) {
  PGresult* result = PQexec(db, sql.c_str());
  const ExecStatusType status = PQresultStatus(result);
  const std::string message = PQresultErrorMessage(result);
  PQclear(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
    throw std::runtime_error("PostgreSQL: " + message + " in " + sql);
}

std::string urlOf(const TestPostgres& server, const std::string& database) {
  return "postgresql://vantorix:" + server.password() +
         "@127.0.0.1:" + std::to_string(server.port()) + "/" + database;
}

}  // namespace

std::string engineName(Engine engine) {
  return engine == Engine::Sqlite ? "SQLite" : "PostgreSQL";
}

// Function-local statics: the first call tries once. After a failure `server` stays null and
// `failure` non-empty, so each later call throws that message at once. The server is destroyed at
// program exit, stopping postgres.
TestPostgres& TestPostgres::instance() {
  static std::string failure;
  static std::unique_ptr<TestPostgres> server;
  if (server == nullptr && failure.empty()) {
    try {
      server = std::make_unique<TestPostgres>(false);
    } catch (const std::exception& error) {
      failure = std::string("the tests' PostgreSQL server cannot be started: ") + error.what();
    }
  }
  if (server == nullptr)
    throw std::runtime_error(failure);
  return *server;
}

// folder_ is declared, and so built, before password_; the folder exists before anything is
// written into it.
TestPostgres::TestPostgres(bool syncToDisk) : password_(randomHex(12) + "-Pw") {
  const std::filesystem::path programs = postgresPrograms();
  const RunAs user = unprivilegedUser();
  giveTo(user, folder_.path());
  const auto passwordFile = folder_.path() / "password";
  std::ofstream(passwordFile) << password_ << "\n";
  giveTo(user, passwordFile);

  const auto data = folder_.path() / "data";
  const auto initLog = folder_.path() / "initdb.log";
  // endWithUs is false here: initdb is waited for below and needs no death signal.
  const pid_t init = startAs(user,
                             {(programs / "initdb").string(), "--pgdata=" + data.string(),
                              "--username=vantorix", "--pwfile=" + passwordFile.string(),
                              "--auth=scram-sha-256", "--encoding=UTF8", "--locale=C", "--no-sync"},
                             initLog, false);
  // 126 means the redirect or user change failed, 127 that initdb could not be run, -1 that it ran
  // past 120 s and was killed.
  if (const int code = waitFor(init, 120); code != 0) {
    throw std::runtime_error((programs / "initdb").string() + " ended with " +
                             std::to_string(code) +
                             " (127: it could not be run): " + readFile(initLog));
  }

  const auto log = folder_.path() / "postgres.log";
  // A few tries, should another program take the free port first.
  for (int attempt = 0; attempt < 3 && pid_ < 0; ++attempt) {
    port_ = freeLoopbackPort();
    std::vector<std::string> arguments{(programs / "postgres").string(),
                                       "-D",
                                       data.string(),
                                       "-p",
                                       std::to_string(port_),
                                       "-c",
                                       "listen_addresses=127.0.0.1",
                                       "-c",
                                       "unix_socket_directories=" + folder_.path().string(),
                                       "-c",
                                       "max_connections=200"};
    // The tests need no durability from the disk, only from the server.
    if (!syncToDisk) {
      for (const char* setting : {"fsync=off", "full_page_writes=off", "shared_buffers=32MB"})
        arguments.insert(arguments.end(), {"-c", setting});
    }
    const pid_t pid = startAs(user, arguments, log, true);
    // PQping needs no password: it only asks whether the server accepts connections, so the ping
    // string carries none.
    const std::string ping = "host=127.0.0.1 port=" + std::to_string(port_) +
                             " dbname=postgres user=vantorix connect_timeout=2";
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline) {
      if (PQping(ping.c_str()) == PQPING_OK) {
        pid_ = pid;
        break;
      }
      // Postgres has exited, e.g. because the port was taken; the loop stops waiting and the next
      // attempt picks another port.
      if (waitpid(pid, nullptr, WNOHANG) == pid)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Still running at the 60 s deadline without answering: it is killed and reaped before the
    // next try.
    if (pid_ < 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  if (pid_ < 0)
    throw std::runtime_error("postgres did not start: " + readFile(log));
}

// SIGINT asks postgres for a fast shutdown; after 30 s waitFor kills it.
TestPostgres::~TestPostgres() {
  if (pid_ > 0) {
    kill(pid_, SIGINT);
    waitFor(pid_, 30);
  }
}

// Names count up per server, so the second call makes vantorix_test_2. The admin connection goes
// to the existing "postgres" database and closes when the function returns.
std::string TestPostgres::newDatabase() {
  const std::string name = "vantorix_test_" + std::to_string(++databases_);
  const auto admin = pgConnect(urlOf(*this, "postgres"));
  pgExecute(admin.get(), "CREATE DATABASE " + name);
  return urlOf(*this, name);
}

// Only the member for the connection's engine is set; the other stays null.
struct DirectConnection::Handle {
  std::unique_ptr<PGconn, PgFinisher> postgres;
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> sqlite{nullptr, sqlite3_close};
};

DirectConnection::DirectConnection(Engine engine, const std::string& location)
    : engine_(engine), handle_(std::make_unique<Handle>()) {
  if (engine_ == Engine::Postgres) {
    handle_->postgres = pgConnect(location);
    return;
  }
  sqlite3* raw = nullptr;
  // sqlite3_open may hand back a handle even when it fails, so it is owned before the check and
  // closed on the throw.
  const int code = sqlite3_open(location.c_str(), &raw);
  handle_->sqlite.reset(raw);
  if (code != SQLITE_OK)
    throw std::runtime_error("cannot open " + location);
  // A lock held by another connection makes statements wait up to 5000 ms instead of failing at
  // once with SQLITE_BUSY.
  sqlite3_busy_timeout(raw, 5000);
}

DirectConnection::~DirectConnection() = default;

void DirectConnection::execute(const std::string& sql) {
  if (engine_ == Engine::Postgres) {
    pgExecute(handle_->postgres.get(), sql);
    return;
  }
  char* error = nullptr;
  if (sqlite3_exec(handle_->sqlite.get(), sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error != nullptr ? error : "?";
    // The message was allocated by SQLite, so it is copied and then freed with sqlite3_free before
    // the throw.
    sqlite3_free(error);
    throw std::runtime_error("SQLite: " + message + " in " + sql);
  }
}

// For SQLite only a path is chosen; the file appears when a connection first opens it. For
// PostgreSQL the first TestDatabase also starts the shared server.
TestDatabase::TestDatabase(Engine engine) : engine_(engine) {
  location_ = engine == Engine::Sqlite ? (folder_.path() / "scores.db").string()
                                       : TestPostgres::instance().newDatabase();
}

}  // namespace scoreserver::testing
