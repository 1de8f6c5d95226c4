#pragma once
// Helpers of the server's tests: a temporary folder, a child process with its
// output in files, a score server running in this process on a free port,
// and the game's side of a submission.
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "score_http_server.h"
#include "score_store.h"

namespace scoreserver::testing {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A program started without a shell, its output and errors going to files.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& arguments, const std::filesystem::path& outputFile,
               const std::filesystem::path& errorFile);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The first output line that contains `text`, waiting up to `seconds` for
  // it; empty when it did not come or the program ended first.
  std::string waitForOutputLine(const std::string& text, double seconds) const;
  void signal(int number) const;
  // Waits up to `seconds` for the end; answers the exit code, 128 + the
  // signal for a killed program, or -1 when it is still running (it is then
  // killed).
  int wait(double seconds);
  bool running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  std::filesystem::path outputFile_;
};

std::string readFile(const std::filesystem::path& file);

// The real server program, started on a free port with its own database.
class ServerProcess {
 public:
  // `database`: an SQLite file or a PostgreSQL URL.
  ServerProcess(const std::string& database, const std::vector<std::string>& extra = {});
  const std::string& address() const { return address_; }  // "127.0.0.1:port"
  ChildProcess& process() { return *process_; }
  // What it has written to its error output so far.
  std::string errors() const { return readFile(logs_.path() / "err.txt"); }

 private:
  TempFolder logs_;
  std::unique_ptr<ChildProcess> process_;
  std::string address_;
};

// The server in this process, serving on its own thread.
class InProcessServer {
 public:
  explicit InProcessServer(const std::string& database, char key = '7',
                           const ServingLimits& limits = {}, std::int64_t tokensPerMinute = 0,
                           const StoreLimits& storeLimits = {});
  ~InProcessServer();
  InProcessServer(const InProcessServer&) = delete;
  InProcessServer& operator=(const InProcessServer&) = delete;

  ScoreStore& store() { return *store_; }
  // For what must be set before the first request (verifyReplays).
  ScoreHttpServer& server() { return server_; }
  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  std::unique_ptr<ScoreStore> store_;
  ScoreHttpServer server_;
  int port_ = 0;
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

// A plain TCP connection to a server on the loopback, from a chosen loopback
// address of its own (127.0.0.2 looks like another machine to the server).
class RawConnection {
 public:
  RawConnection(const std::string& fromAddress, int port);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // Answers false once the server no longer takes bytes.
  bool send(const std::string& bytes);
  // Reads what has arrived without waiting; false when the server has closed.
  bool readAvailable();
  // Waits up to `seconds` for one whole answer (head and Content-Length
  // body) and takes it from what was received; empty when none came.
  std::string readAnswer(double seconds);
  const std::string& received() const { return received_; }

 private:
  int fd_ = -1;
  std::string received_;
};

// The status of an answer ("HTTP/1.1 431 ..."), 0 when there is none.
int statusOf(const std::string& answer);

// The resident memory of this process, in bytes.
std::size_t residentBytes();

// The record the game builds, encoded as the game sends it.
std::string gameInf(const std::string& name, std::int32_t score, const std::string& token,
                    char key = '7', const std::string& extra = "");
// The token of a version answer (its fifth "|"-separated piece).
std::string tokenOf(const std::string& versionAnswer);

}  // namespace scoreserver::testing
