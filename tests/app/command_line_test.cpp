/*
 * Checks answerCommandLine against a table of argument lists, covering whether the game plays, how
 * standard output begins, the whole of standard error, and the exit status. It also checks that
 * the version text uses the version passed in and that the help names its arguments and the
 * players' folder.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TCase {
  std::vector<std::string_view> Arguments;
  bool Play;
  std::string OutputStart;  // what standard output begins with
  std::string Error;        // standard error, whole
  int ExitStatus;
};

// The error text for an unrecognised argument, quoted exactly as given, even when it is empty.
std::string Unknown(std::string_view argument) {
  return "vantorix: unknown argument \"" + std::string(argument) +
         "\"\nTry \"vantorix --help\" for what it takes.\n";
}

TEST(CommandLine, EachArgumentHasItsAnswer) {
  const std::vector<TCase> cases = {
      {{}, true, "", "", 0},
      {{"--help"}, false, "Usage: vantorix [--help | --version]\n", "", 0},
      {{"-h"}, false, "Usage: vantorix [--help | --version]\n", "", 0},
      {{"--version"}, false, "Vantorix 1.2.3\n", "", 0},
      // The first known argument decides.
      {{"--version", "--help"}, false, "Vantorix 1.2.3\n", "", 0},
      {{"--help", "--version"}, false, "Usage:", "", 0},
      // Anything unknown stops the game, wherever it stands.
      {{"--fullscreen"}, false, "", Unknown("--fullscreen"), 2},
      {{"--help", "track1"}, false, "", Unknown("track1"), 2},
      {{"-v"}, false, "", Unknown("-v"), 2},
      {{"--HELP"}, false, "", Unknown("--HELP"), 2},
      {{"--help=all"}, false, "", Unknown("--help=all"), 2},
      {{""}, false, "", Unknown(""), 2},
      {{"-"}, false, "", Unknown("-"), 2},
  };
  for (const TCase& c : cases) {
    std::string shown;
    // Each argument is bracketed so that an empty argument still shows, as [], in a failure's
    // trace.
    for (std::string_view a : c.Arguments)
      shown += "[" + std::string(a) + "]";
    SCOPED_TRACE(shown);
    const TCommandLineAnswer answer = answerCommandLine(c.Arguments, "1.2.3");
    EXPECT_EQ(answer.Play, c.Play);
    // Output is checked only on its start and on emptiness, so the help text can grow without the
    // table changing. An empty OutputStart demands no output at all.
    EXPECT_EQ(answer.Output.substr(0, c.OutputStart.size()), c.OutputStart);
    EXPECT_EQ(answer.Output.empty(), c.OutputStart.empty());
    EXPECT_EQ(answer.Error, c.Error);
    EXPECT_EQ(answer.ExitStatus, c.ExitStatus);
  }
}

TEST(CommandLine, TheVersionIsTheOneGiven) {
  EXPECT_EQ(answerCommandLine({"--version"}, "0.9.12").Output, "Vantorix 0.9.12\n");
}

TEST(CommandLine, TheHelpNamesBothArgumentsAndThePlayersFolder) {
  const std::string help = answerCommandLine({"--help"}, "1").Output;
  EXPECT_NE(help.find("--help"), std::string::npos);
  EXPECT_NE(help.find("--version"), std::string::npos);
  // The help must name the players' data folder.
  EXPECT_NE(help.find("~/.local/share/vantorix"), std::string::npos);
  EXPECT_EQ(help.back(), '\n');
}

}  // namespace
