#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "online/online_settings.h"
#include "support/headless_game.h"

namespace {

TEST(PlayLinkFile, TheGameFolderLinksToTheLocalLeaderboard) {
  const auto shipped = testing_support::builtGameFile("play.url");
  std::ifstream in(shipped);
  ASSERT_TRUE(in) << shipped;
  std::stringstream text;
  text << in.rdbuf();
  const std::string address = "http://" + defaultOnlineSettings().Server + "/";
  EXPECT_EQ(text.str(), "[InternetShortcut]\nURL=" + address + "\n");

  // The game opens what it ships.
  testing_support::HeadlessGame game({.withData = false});
  std::filesystem::copy_file(shipped, game.folder() / "play.url");
  game.form().OpenPlayLink();
  ASSERT_EQ(game.form().Shell.Opened().size(), 1U);
  EXPECT_EQ(game.form().Shell.Opened()[0], address);
}

}  // namespace
