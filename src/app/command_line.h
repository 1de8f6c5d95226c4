#pragma once
// What the program does with its command line, before any window opens. The
// game needs no arguments; it answers the two every program is expected to:
//   (none)          the game starts
//   -h, --help      the usage on standard output, exit status 0
//   --version       "Vantorix <version>" on standard output, exit status 0
// Every argument must be one of these, and the first decides. Anything else
// is a usage error: one line naming the first unknown argument and one
// pointing to --help on standard error, exit status 2 (the usual status of a
// usage error), and the game does not start.
#include <string>
#include <string_view>
#include <vector>

struct TCommandLineAnswer {
  bool Play = false;
  // For standard output and standard error; each ends with a newline or is
  // empty.
  std::string Output;
  std::string Error;
  int ExitStatus = 0;
};

// `arguments` leaves out the program's own name; `version` is the build's.
TCommandLineAnswer answerCommandLine(const std::vector<std::string_view>& arguments,
                                     std::string_view version);
