// Where the game keeps its files on Windows, with the machine's own answers:
// the write probe of the game folder and %APPDATA%. The rule itself is tested
// with made-up machines in tests/platform/game_folders_test.cpp.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/game_folders.h"

namespace {

namespace fs = std::filesystem;

// A folder of the test's own under the system's temporary folder, removed
// with everything in it at the end.
class ScratchFolder {
 public:
  ScratchFolder()
      : path_(fs::temp_directory_path() /
              ("vantorix-folders-" + std::to_string(std::random_device{}()))) {
    fs::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// %APPDATA% set for one test, as it was afterwards.
class AppDataSetTo {
 public:
  explicit AppDataSetTo(const fs::path& folder) {
    if (const wchar_t* was = _wgetenv(L"APPDATA"))
      was_ = was;
    _wputenv_s(L"APPDATA", folder.wstring().c_str());
  }
  ~AppDataSetTo() { _wputenv_s(L"APPDATA", was_ ? was_->c_str() : L""); }
  AppDataSetTo(const AppDataSetTo&) = delete;
  AppDataSetTo& operator=(const AppDataSetTo&) = delete;

 private:
  std::optional<std::wstring> was_;
};

void putData(const fs::path& folder) {
  fs::create_directories(folder / "Data");
  std::ofstream(folder / "Data" / "data1.oil") << "pictures";
}

std::vector<fs::path> namesIn(const fs::path& folder) {
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename());
  return names;
}

TEST(WindowsGameFolders, AnUnpackedFolderThePlayerMayWriteKeepsThePlayersFiles) {
  ScratchFolder scratch;
  const fs::path game = scratch.path() / "vantorix";
  putData(game);
  const AppDataSetTo appData(scratch.path() / "roaming");
  const platform::TGameFolders folders = platform::locateGameFolders(game);
  EXPECT_EQ(folders.Data, game);
  EXPECT_EQ(folders.Player, game);
  // The probe that found the folder writable went again.
  EXPECT_EQ(namesIn(game), std::vector<fs::path>{"Data"});
}

TEST(WindowsGameFolders, AnInstalledGameKeepsThePlayersFilesUnderAppData) {
  ScratchFolder scratch;
  putData(scratch.path() / "share" / "vantorix");
  fs::create_directories(scratch.path() / "bin");
  const fs::path roaming = scratch.path() / "roaming";
  const AppDataSetTo appData(roaming);
  const platform::TGameFolders folders = platform::locateGameFolders(scratch.path() / "bin");
  EXPECT_EQ(folders.Data, (scratch.path() / "share" / "vantorix").lexically_normal());
  EXPECT_EQ(folders.Player, roaming / "Vantorix");
  // Made at the first save, with what leads to it.
  platform::makePlayerFolder(folders.Player);
  EXPECT_TRUE(fs::is_directory(roaming / "Vantorix"));
  platform::makePlayerFolder(folders.Player);
  EXPECT_TRUE(fs::is_directory(roaming / "Vantorix"));
}

}  // namespace
