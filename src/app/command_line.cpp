/*
 * Turns the program's arguments into what to do before any window opens. answerCommandLine first
 * looks for an argument that is neither help nor version, and any such argument makes a usage
 * error. Otherwise, no arguments means play, and the first argument picks help or version.
 */
#include "app/command_line.h"

#include <algorithm>

namespace {

constexpr std::string_view Usage =
    "Usage: vantorix [--help | --version]\n"
    "A top-down car racing game. Started without arguments, it opens its window.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Files: an installed game reads its data in ../share/vantorix beside the\n"
    "program and keeps the player's settings and best times in\n"
    "$XDG_DATA_HOME/vantorix (by default ~/.local/share/vantorix). A game folder,\n"
    "with its data beside the program, keeps them beside the data when the\n"
    "player may write there.\n";

bool isHelp(std::string_view argument) {
  return argument == "--help" || argument == "-h";
}
bool isVersion(std::string_view argument) {
  return argument == "--version";
}

}  // namespace

TCommandLineAnswer answerCommandLine(const std::vector<std::string_view>& arguments,
                                     std::string_view version) {
  TCommandLineAnswer answer;
  // Every argument is checked, not only the first: "--version --bogus" is still a usage error
  // naming "--bogus".
  const auto unknown = std::find_if(arguments.begin(), arguments.end(),
                                    [](std::string_view a) { return !isHelp(a) && !isVersion(a); });
  if (unknown != arguments.end()) {
    answer.Error = "vantorix: unknown argument \"" + std::string(*unknown) +
                   "\"\nTry \"vantorix --help\" for what it takes.\n";
    answer.ExitStatus = 2;
  } else if (arguments.empty()) {
    answer.Play = true;
  } else if (isHelp(arguments.front())) {
    answer.Output = Usage;
  } else {
    // Reached when the first argument is --version, whatever follows: "--version -h" prints the
    // version.
    answer.Output = "Vantorix " + std::string(version) + "\n";
  }
  return answer;
}
