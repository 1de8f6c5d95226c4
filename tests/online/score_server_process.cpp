/*
 * Runs the score server program as a child process for one test and stops it when the object goes.
 * The program is given port 0 and a database in the object's temporary folder. The child's output
 * and errors go to files in that folder. The constructor polls the output file until a line names
 * the address. If the child exits or the polling runs out first, the constructor throws with the
 * error file's text.
 */
#include "online/score_server_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#ifndef VANTORIX_SCORE_SERVER
#error "VANTORIX_SCORE_SERVER names the score server program; server/CMakeLists.txt sets it"
#endif

extern char** environ;

namespace online_testing {

namespace {

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

ScoreServerProcess::ScoreServerProcess(const std::vector<std::string>& extra) {
  // These files live in folder_, which is built before this body runs.
  const std::string output = (folder_.path() / "server.out").string();
  const std::string errors = (folder_.path() / "server.err").string();
  const std::string database = (folder_.path() / "scores.db").string();
  // With port 0 the address is not known here; it is read back from what the server prints.
  std::vector<std::string> arguments{VANTORIX_SCORE_SERVER, "--port", "0", "--database", database};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  // argv points into the strings of arguments, which must stay alive and unchanged until the
  // spawn.
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0)
    throw std::runtime_error(std::string("cannot start ") + VANTORIX_SCORE_SERVER);

  // The first line names the address; a bounded wait for a server that
  // cannot start.
  const std::string marker = "listening on http://";
  // At most 1000 rounds of 20 ms, about twenty seconds.
  for (int attempt = 0; attempt < 1000 && address_.empty(); ++attempt) {
    const std::string said = readFile(output);
    const std::size_t start = said.find(marker);
    const std::size_t end =
        start == std::string::npos ? start : said.find('/', start + marker.size());
    if (end != std::string::npos) {
      address_ = said.substr(start + marker.size(), end - start - marker.size());
    } else if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      break;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  if (address_.empty()) {
    if (pid_ > 0) {
      // Still running after the wait: the child is killed and reaped here, since a constructor
      // that throws gets no destructor.
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    throw std::runtime_error("the score server did not start: " + readFile(errors));
  }
}

ScoreServerProcess::~ScoreServerProcess() {
  if (pid_ <= 0)
    return;
  // SIGTERM, then a blocking wait, so the test does not end before the server has gone.
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

}  // namespace online_testing
