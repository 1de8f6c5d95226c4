// The game's folders in the browser. The page's game folder (the data it
// loaded) is made afresh on every visit, so the player's files never stay
// there: they live in the browser's storage, which web/pre.js mounts at
// PlayerStorage before the game starts.
#include "platform/game_folders.h"

#include <system_error>

namespace platform {

namespace {

constexpr const char* PlayerStorage = "/persistent";

}  // namespace

TGameFolders locateGameFolders(const std::filesystem::path& programFolder) {
  TFolderFacts facts;
  facts.HasData = [](const std::filesystem::path& folder) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(folder / "Data" / "data1.oil", ignored);
  };
  facts.Writable = [](const std::filesystem::path&) { return false; };
  facts.XdgDataHome = PlayerStorage;
  return locateGameFolders(programFolder, facts);
}

}  // namespace platform
