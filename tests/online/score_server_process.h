#pragma once
// The real score server, started for a test on a free loopback port with its
// own database in a temporary folder, and stopped again at the end.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/headless_game.h"

namespace online_testing {

class ScoreServerProcess {
 public:
  // `extra`: more of the server's options ("--game-folder", FOLDER).
  explicit ScoreServerProcess(const std::vector<std::string>& extra = {});
  ~ScoreServerProcess();
  ScoreServerProcess(const ScoreServerProcess&) = delete;
  ScoreServerProcess& operator=(const ScoreServerProcess&) = delete;

  // "127.0.0.1:port", as the settings file names a server.
  const std::string& address() const { return address_; }

 private:
  testing_support::TempFolder folder_;
  pid_t pid_ = -1;
  std::string address_;
};

}  // namespace online_testing
