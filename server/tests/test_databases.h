#pragma once
// The databases of the tests: an SQLite file in a temporary folder, or a
// database on a PostgreSQL server of the tests' own.
//
// The PostgreSQL server is made with initdb in a temporary folder and listens
// on a free port of 127.0.0.1, with a password; when the tests run as root it
// runs as the unprivileged user "nobody". The first test that needs it starts
// it, once for the whole test program, and it is stopped and removed as the
// program ends. When it cannot be started every test that needs it fails
// with the reason.
#include <memory>
#include <string>

#include "test_support.h"

namespace scoreserver::testing {

enum class Engine { Sqlite, Postgres };

std::string engineName(Engine engine);

class TestPostgres {
 public:
  // The server of this test program, started on first use, which does not
  // wait for the disk. Throws std::runtime_error with the reason when it
  // cannot be started.
  static TestPostgres& instance();
  // A server of its own; `syncToDisk` as a real one does, for measuring.
  explicit TestPostgres(bool syncToDisk);
  ~TestPostgres();
  TestPostgres(const TestPostgres&) = delete;
  TestPostgres& operator=(const TestPostgres&) = delete;

  // A new, empty database; its URL, with the password in it.
  std::string newDatabase();
  const std::string& password() const { return password_; }
  int port() const { return port_; }

 private:
  TempFolder folder_;
  std::string password_;
  int port_ = 0;
  pid_t pid_ = -1;
  int databases_ = 0;
};

// A connection of its own to a database, for what a test does behind the
// store's back (holding a lock, making an older layout).
class DirectConnection {
 public:
  DirectConnection(Engine engine, const std::string& location);
  ~DirectConnection();
  DirectConnection(const DirectConnection&) = delete;
  DirectConnection& operator=(const DirectConnection&) = delete;

  // Runs one or more statements; throws std::runtime_error when one fails.
  void execute(const std::string& sql);

 private:
  struct Handle;
  Engine engine_;
  std::unique_ptr<Handle> handle_;
};

// A new empty database of an engine.
class TestDatabase {
 public:
  explicit TestDatabase(Engine engine);
  Engine engine() const { return engine_; }
  // What --database takes: the file or the URL.
  const std::string& location() const { return location_; }
  void execute(const std::string& sql) { DirectConnection(engine_, location_).execute(sql); }

 private:
  Engine engine_;
  TempFolder folder_;
  std::string location_;
};

}  // namespace scoreserver::testing
