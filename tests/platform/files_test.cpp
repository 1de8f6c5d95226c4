#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/headless_game.h"

TEST(GameFiles, BackslashPathsOpenBelowTheGameFolder) {
  const auto path = platform::gamePath("/games/vx", "Data\\data1.oil");
  EXPECT_EQ(path, std::filesystem::path("/games/vx/Data/data1.oil"));
  EXPECT_EQ(platform::gamePath("/g", "Config.cfg"), std::filesystem::path("/g/Config.cfg"));
}

TEST(GameFiles, AtomicWriteReplacesTheWholeFile) {
  testing_support::TempFolder folder;
  const auto file = folder.path() / "Config.cfg";
  platform::writeFileAtomically(file, "first version, rather long\n");
  platform::writeFileAtomically(file, "second\n");
  EXPECT_EQ(platform::readTextFile(file), std::optional<std::string>("second\n"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "Config.cfg.tmp"));
}

TEST(GameFiles, AFailedWriteKeepsTheOldFileAndSaysWhichFile) {
  testing_support::TempFolder folder;
  const auto file = folder.path() / "Config.cfg";
  platform::writeFileAtomically(file, "good\n");
  // A folder of the temporary file's name makes the write fail.
  std::filesystem::create_directory(folder.path() / "Config.cfg.tmp");
  try {
    platform::writeFileAtomically(file, "new\n");
    ADD_FAILURE() << "the write should fail";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("Config.cfg"), std::string::npos);
  }
  EXPECT_EQ(platform::readTextFile(file), std::optional<std::string>("good\n"));
}

TEST(GameFiles, ReadingAMissingFileAnswersNothing) {
  testing_support::TempFolder folder;
  EXPECT_FALSE(platform::readTextFile(folder.path() / "nothing.cfg"));
}
