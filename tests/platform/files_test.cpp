/*
 * Runs the platform file helpers against a real temporary folder: backslash paths joined to the
 * game folder, whole-file atomic writes, reads capped at a byte limit that tell their outcomes
 * apart, kept copies that never overwrite, and clearing of leftovers. After each write or copy,
 * namesIn lists the folder to show that no temporary file was left behind. Failures are forced
 * with the support helpers, either a file-size limit or a second file system, and the tests never
 * mock the file calls.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "support/file_faults.h"
#include "support/headless_game.h"

namespace {

namespace fs = std::filesystem;

// The names in a folder, in order.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // directory_iterator gives no fixed order, so the names are sorted before they are compared with
  // a list.
  std::sort(names.begin(), names.end());
  return names;
}

void writeText(const fs::path& file, const std::string& text) {
  // Binary mode with truncation leaves exactly these bytes, which the size-limit cases depend on.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

TEST(GameFiles, BackslashPathsOpenBelowTheGameFolder) {
  // The backslashes in the relative name become path separators, so the file opens below the game
  // folder.
  const auto path = platform::gamePath("/games/vx", "Data\\data1.oil");
  EXPECT_EQ(path, std::filesystem::path("/games/vx/Data/data1.oil"));
  EXPECT_EQ(platform::gamePath("/g", "Config.cfg"), std::filesystem::path("/g/Config.cfg"));
}

TEST(GameFiles, AtomicWriteReplacesTheWholeFile) {
  testing_support::TempFolder folder;
  const auto file = folder.path() / "Config.cfg";
  platform::writeFileAtomically(file, "first version, rather long\n");
  // The second text is shorter than the first, so any tail of the old file that survived would
  // show up in the read.
  platform::writeFileAtomically(file, "second\n");
  EXPECT_EQ(platform::readTextFile(file), std::optional<std::string>("second\n"));
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"Config.cfg"});
}

TEST(GameFiles, AFailedWriteKeepsTheOldFileAndSaysWhichFile) {
  testing_support::TempFolder folder;
  const auto file = folder.path() / "Config.cfg";
  platform::writeFileAtomically(file, "good\n");
  try {
    // While this guard is in scope, a file can grow only to 3 bytes, so the 16-byte write fails
    // with EFBIG; the guard ends with the try block, before the checks below read the file.
    const testing_support::FileSizeLimit fullDisk(3);
    platform::writeFileAtomically(file, "new, and longer\n");
    ADD_FAILURE() << "the write should fail";
  } catch (const std::runtime_error& error) {
    // The error has to name the file, and the reason given by strerror has to appear in the same
    // message.
    EXPECT_NE(std::string(error.what()).find("Config.cfg"), std::string::npos);
    EXPECT_NE(std::string(error.what()).find(std::strerror(EFBIG)), std::string::npos)
        << error.what();
  }
  EXPECT_EQ(platform::readTextFile(file), std::optional<std::string>("good\n"));
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"Config.cfg"})
      << "the temporary file is gone again";
}

// Anyone who may write in the game folder can leave a link where a save puts
// its temporary file; the save must not write through it.
TEST(GameFiles, AWriteNeverFollowsALinkLeftAtATemporaryName) {
  testing_support::TempFolder folder;
  const auto file = folder.path() / "Config.cfg";
  const auto victim = folder.path() / "victim";
  std::ofstream(victim) << "not the game's\n";
  // Links stand at three likely temporary names, so the test holds whichever of them the writer
  // picks.
  for (const char* name : {"Config.cfg.tmp", "Config.cfg.new", "Config.cfg~"})
    std::filesystem::create_symlink(victim, folder.path() / name);
  platform::writeFileAtomically(file, "saved\n");
  EXPECT_EQ(platform::readTextFile(victim), std::optional<std::string>("not the game's\n"));
  EXPECT_FALSE(std::filesystem::is_symlink(file));
  EXPECT_EQ(platform::readTextFile(file), std::optional<std::string>("saved\n"));
  // The links themselves are left as they were, still pointing at the victim.
  for (const char* name : {"Config.cfg.tmp", "Config.cfg.new", "Config.cfg~"})
    EXPECT_EQ(std::filesystem::read_symlink(folder.path() / name), victim);
}

TEST(GameFiles, ReadingAMissingFileAnswersNothing) {
  testing_support::TempFolder folder;
  EXPECT_FALSE(platform::readTextFile(folder.path() / "nothing.cfg"));
}

TEST(GameFiles, ReadingTellsAMissingFileFromOneThatCannotBeRead) {
  using platform::ReadOutcome;
  testing_support::TempFolder folder;
  const fs::path in = folder.path();
  fs::create_directory(in / "folder");
  // "loop" points at itself, so opening it fails with ELOOP; "link to nowhere" points at a file
  // that does not exist.
  fs::create_symlink("loop", in / "loop");
  fs::create_symlink("gone", in / "link to nowhere");
  ASSERT_EQ(mkfifo((in / "fifo").c_str(), 0644), 0);
  writeText(in / "empty", "");
  // With a limit of 16, exactly 16 bytes read in full; 17 bytes give TooLarge and hand back only
  // the first 16.
  writeText(in / "at the limit", std::string(16, 'a'));
  writeText(in / "past the limit", std::string(16, 'b') + "c");
  const struct {
    const char* name;
    ReadOutcome outcome;
    std::string text;
    std::string reason;
  } cases[] = {
      {"nothing", ReadOutcome::Missing, "", ""},
      {"folder", ReadOutcome::Failed, "", std::strerror(EISDIR)},
      {"loop", ReadOutcome::Failed, "", std::strerror(ELOOP)},
      {"link to nowhere", ReadOutcome::Failed, "", "it is a link to a file that is not there"},
      // No writer will ever come: the read must not wait for one.
      {"fifo", ReadOutcome::Failed, "", "it is not a plain file"},
      {"empty", ReadOutcome::Read, "", ""},
      {"at the limit", ReadOutcome::Read, std::string(16, 'a'), ""},
      {"past the limit", ReadOutcome::TooLarge, std::string(16, 'b'), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is read with the same limit of 16 bytes, and the outcome, text and reason are all
    // compared, so an empty reason is part of what is expected.
    const platform::FileRead read = platform::readFileAtMost(in / c.name, 16);
    EXPECT_EQ(read.outcome, c.outcome);
    EXPECT_EQ(read.text, c.text);
    EXPECT_EQ(read.reason, c.reason);
  }
}

TEST(GameFiles, AKeptCopyHoldsTheFileAsItWasAndIsNeverWrittenOver) {
  testing_support::TempFolder folder;
  const fs::path file = folder.path() / "Config.cfg";
  const fs::path copy = folder.path() / "Config.cfg.damaged";
  writeText(file, "damaged\n");
  EXPECT_EQ(platform::keepCopy(file, copy).outcome, platform::CopyOutcome::Made);
  // The mended write replaces the original file and leaves the copy untouched.
  platform::writeFileAtomically(file, "mended\n");
  EXPECT_EQ(platform::readTextFile(copy), std::optional<std::string>("damaged\n"));

  // A second damaged file finds the name taken, whatever holds it.
  writeText(file, "damaged again\n");
  EXPECT_EQ(platform::keepCopy(file, copy).outcome, platform::CopyOutcome::AlreadyThere);
  EXPECT_EQ(platform::readTextFile(copy), std::optional<std::string>("damaged\n"));
  const fs::path victim = folder.path() / "victim";
  writeText(victim, "not the game's\n");
  // A link at the copy's name already counts as taken; keepCopy reports AlreadyThere and does not
  // write through it to the victim.
  fs::create_symlink(victim, folder.path() / "Configdat.cfg.damaged");
  writeText(folder.path() / "Configdat.cfg", "damaged\n");
  EXPECT_EQ(
      platform::keepCopy(folder.path() / "Configdat.cfg", folder.path() / "Configdat.cfg.damaged")
          .outcome,
      platform::CopyOutcome::AlreadyThere);
  EXPECT_EQ(platform::readTextFile(victim), std::optional<std::string>("not the game's\n"));
}

TEST(GameFiles, AFileOnAnotherDiskIsCopiedByItsBytes) {
  // The game folder's file is a link to a file on another file system, where
  // the folder cannot give it a second name.
  testing_support::TempFolder folder;
  const testing_support::FolderOnAnotherDisk other(folder.path());
  // An empty path means no second file system could be set up, so the test is skipped rather than
  // failed.
  if (other.path().empty())
    GTEST_SKIP() << "no second file system at /dev/shm";
  writeText(other.path() / "Config.cfg", "damaged, far away\n");
  const fs::path file = folder.path() / "Config.cfg";
  fs::create_symlink(other.path() / "Config.cfg", file);
  const platform::CopyResult copy = platform::keepCopy(file, folder.path() / "Config.cfg.damaged");
  EXPECT_EQ(copy.outcome, platform::CopyOutcome::Made) << copy.reason;
  EXPECT_EQ(platform::readTextFile(folder.path() / "Config.cfg.damaged"),
            std::optional<std::string>("damaged, far away\n"));
  // The copy is a plain file holding the bytes, not another link to the far file.
  EXPECT_FALSE(fs::is_symlink(folder.path() / "Config.cfg.damaged"));
  EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"Config.cfg", "Config.cfg.damaged"}))
      << "no temporary file is left";
}

TEST(GameFiles, ACopyThatCannotBeMadeSaysWhy) {
  testing_support::TempFolder folder;
  const fs::path file = folder.path() / "Config.cfg";
  writeText(file, "damaged\n");
  const platform::CopyResult copy =
      platform::keepCopy(file, folder.path() / "no such folder" / "Config.cfg.damaged");
  EXPECT_EQ(copy.outcome, platform::CopyOutcome::Failed);
  EXPECT_EQ(copy.reason, std::strerror(ENOENT));
}

TEST(GameFiles, ClearingLeftoversKeepsEveryOtherFile) {
  testing_support::TempFolder folder;
  // The list is already in sorted order, so it can be compared directly with namesIn; it includes
  // a .tmp name and a near name, Configdat.cfg, and all of them must survive.
  const std::vector<std::string> kept = {"Config.cfg",     "Config.cfg.bak", "Config.cfg.damaged",
                                         "Config.cfg.tmp", "Configdat.cfg",  "notes.txt"};
  for (const std::string& name : kept)
    writeText(folder.path() / name, name);
  platform::removeLeftoverTemporaries(folder.path() / "Config.cfg");
  EXPECT_EQ(namesIn(folder.path()), kept);
}
