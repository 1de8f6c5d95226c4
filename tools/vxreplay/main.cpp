// vxreplay: the replay tool; replay_tool.h says what it does.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "replay_tool.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return runReplayTool(args, std::filesystem::current_path(), std::cout, std::cerr);
}
