#pragma once
// The real program, measured from outside: started in a game folder of its
// own, watched through its output and through /proc.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/headless_game.h"

namespace budgets {

// A game folder as a returning player has it: a copy of the built program
// (the program finds its data beside its own file, and a link would lead it
// back to the build folder), the built Data/ and Sounds/, and settings with
// one player, so the logo leads to the main menu. There is no link file, so
// the program opens no browser when it ends.
class PlayerFolder {
 public:
  PlayerFolder();
  const std::filesystem::path& path() const { return folder_.path(); }
  std::filesystem::path program() const { return path() / "vantorix"; }

 private:
  testing_support::TempFolder folder_;
};

// A started child process with its standard output on a pipe. Ending the
// object asks the process to quit and, if it does not, kills it.
class ChildProcess {
 public:
  // Starts `program` with `arguments` in `workingFolder`, with `extraEnvironment`
  // ("NAME=value") added to this process's environment.
  ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               const std::filesystem::path& workingFolder,
               const std::vector<std::string>& extraEnvironment);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Reads the output until a line holding `text` arrives; false when the
  // output ends or `timeoutSeconds` pass first.
  bool waitForLine(const std::string& text, double timeoutSeconds);
  // Processor time used so far by all the process's threads, or by its
  // main thread alone, in seconds.
  double cpuSeconds(bool mainThreadOnly = false) const;
  // Waits for the process to end by itself; answers its peak resident size
  // in kibibytes, or nothing when it failed or did not end in time.
  std::optional<long> waitForExit(double timeoutSeconds);

 private:
  void stop();

  pid_t pid_ = -1;
  int output_ = -1;
  std::string pending_;
};

// The path of this program, to start it again as a child.
std::filesystem::path ownProgram();

// Seconds on the monotonic clock.
double now();

}  // namespace budgets
