/*
 * Starts the game, or this program again, as a child process and measures it from outside.
 * PlayerFolder builds a separate game folder holding a copy of the built program, links to its
 * data folders and a settings file. ChildProcess forks and execs a program in a given folder with
 * its standard output on a pipe. The caller can then wait for an output line, read processor time
 * from /proc, or wait for the exit to learn peak memory. Every wait is bounded by a deadline taken
 * from now, and the destructor terminates any child not yet reaped.
 */
#include "game_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/files.h"
#include "players/player_profile.h"
#include "players/save_files.h"

extern char** environ;

namespace budgets {

// Seconds since the steady clock's own epoch; only the difference between two calls means
// anything.
double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::filesystem::path ownProgram() {
  return std::filesystem::read_symlink("/proc/self/exe");
}

PlayerFolder::PlayerFolder() {
  namespace fs = std::filesystem;
  // The data folders are linked rather than copied; only the program itself sits in the folder as
  // a real file.
  fs::copy_file(testing_support::builtGameFile("vantorix"), program());
  for (const char* folder : {"Data", "Sounds"}) {
    fs::create_directory_symlink(testing_support::builtGameFile(folder), path() / folder);
  }
  TSettingsFile settings;
  settings.PlayerName = "Budget";
  settings.ProfileCount = 1;
  settings.CurrentProfile = 0;
  settings.Profiles[0].Name = "Budget";
  platform::writeFileAtomically(path() / std::string(SettingsFileName), settingsFileText(settings));
}

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments,
                           const std::filesystem::path& workingFolder,
                           const std::vector<std::string>& extraEnvironment) {
  // Everything the child needs is built before the fork: after it, in the
  // child, only calls that are safe between fork and exec are made.
  const std::string programText = program.string();
  const std::string folderText = workingFolder.string();
  // argv[0] is the program path, followed by the caller's arguments.
  std::vector<std::string> argumentTexts{programText};
  argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv and envp point into argumentTexts and environmentTexts, so those vectors must neither
  // grow nor be destroyed before execve has run.
  for (std::string& text : argumentTexts)
    argv.push_back(text.data());
  argv.push_back(nullptr);
  std::vector<std::string> environmentTexts;
  for (char** entry = environ; *entry != nullptr; ++entry)
    environmentTexts.emplace_back(*entry);
  // The extra entries follow the inherited ones rather than replacing them.
  environmentTexts.insert(environmentTexts.end(), extraEnvironment.begin(), extraEnvironment.end());
  std::vector<char*> envp;
  for (std::string& text : environmentTexts)
    envp.push_back(text.data());
  envp.push_back(nullptr);

  int pipeEnds[2];
  // O_CLOEXEC keeps both pipe ends out of the executed program; dup2 below gives stdout a
  // descriptor without that flag, so only standard output stays connected.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0)
    throw std::runtime_error("cannot make a pipe");
  pid_ = fork();
  if (pid_ < 0) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    throw std::runtime_error("cannot start " + programText);
  }
  if (pid_ == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    if (chdir(folderText.c_str()) == 0)
      execve(programText.c_str(), argv.data(), envp.data());
    // Reached only when chdir or execve fails: _exit ends the child without running the parent's
    // destructors or flushing its buffers, and the parent then sees the output end.
    _exit(127);
  }
  // The parent drops its write end, so read returns 0 once the child and its descendants have
  // closed theirs.
  close(pipeEnds[1]);
  output_ = pipeEnds[0];
}

ChildProcess::~ChildProcess() {
  stop();
  if (output_ >= 0)
    close(output_);
}

bool ChildProcess::waitForLine(const std::string& text, double timeoutSeconds) {
  const double deadline = now() + timeoutSeconds;
  for (;;) {
    const auto end = pending_.find('\n');
    if (end != std::string::npos) {
      const std::string line = pending_.substr(0, end);
      // Lines that do not match are consumed; text after the last newline stays in pending_ for
      // the next call.
      pending_.erase(0, end + 1);
      if (line.find(text) != std::string::npos)
        return true;
      continue;
    }
    const double left = deadline - now();
    if (left <= 0)
      return false;
    pollfd wanted{output_, POLLIN, 0};
    // The extra millisecond keeps a remainder below one millisecond from becoming a zero timeout:
    // 0.0004 s polls for 1 ms. A timeout or an interrupted poll loops back to the deadline check.
    if (poll(&wanted, 1, static_cast<int>(left * 1000) + 1) <= 0)
      continue;
    char buffer[512];
    const ssize_t n = read(output_, buffer, sizeof buffer);
    // End of output or a read error; a last line without a newline is never matched.
    if (n <= 0)
      return false;
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

double ChildProcess::cpuSeconds(bool mainThreadOnly) const {
  const std::string process = "/proc/" + std::to_string(pid_);
  // The main thread's task id equals the process id, so task/<pid>/stat holds that thread's times
  // alone.
  std::ifstream file(mainThreadOnly ? process + "/task/" + std::to_string(pid_) + "/stat"
                                    : process + "/stat");
  std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The command name may hold spaces; the fields after it count from the
  // process state, field 3: user time is field 14, system time field 15.
  const auto nameEnd = stat.rfind(')');
  // An unreadable file, for example after the process has ended, leaves stat empty and answers 0.
  if (nameEnd == std::string::npos)
    return 0.0;
  std::istringstream fields(stat.substr(nameEnd + 1));
  std::string field;
  unsigned long long user = 0;
  unsigned long long system = 0;
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number == 14)
      user = std::stoull(field);
    if (number == 15)
      system = std::stoull(field);
  }
  // The times are in clock ticks: user 150 plus system 50 at 100 ticks a second gives 2.0 s.
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::optional<long> ChildProcess::waitForExit(double timeoutSeconds) {
  const double deadline = now() + timeoutSeconds;
  while (now() < deadline) {
    int status = 0;
    rusage usage{};
    // WNOHANG lets the loop poll every 20 ms until the deadline, and wait4 also fills in the
    // child's resource use.
    const pid_t ended = wait4(pid_, &status, WNOHANG, &usage);
    if (ended == pid_) {
      // The child is reaped here, so stop in the destructor has nothing left to signal.
      pid_ = -1;
      // A death by signal or a non-zero status counts as failure; on Linux ru_maxrss is in
      // kilobytes.
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
      return usage.ru_maxrss;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // On timeout pid_ is kept, so the destructor still ends the child.
  return std::nullopt;
}

void ChildProcess::stop() {
  // pid_ is -1 once the child has been reaped.
  if (pid_ <= 0)
    return;
  // SDL turns the request to quit into the window's close, so the program
  // ends as it does when the player closes it.
  kill(pid_, SIGTERM);
  const double deadline = now() + 5.0;
  while (now() < deadline) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // After five seconds without an exit comes SIGKILL, which cannot be caught, so the blocking
  // waitpid returns.
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace budgets
