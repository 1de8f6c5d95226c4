// The game's folders in the browser. The page's game folder (the data it
// loaded) is made afresh on every visit, so the player's files never stay
// there: they live in the browser's storage, which web/pre.js mounts at
// PlayerStorage before the game starts.
#include "platform/game_folders.h"

namespace platform {

namespace {

constexpr const char* PlayerStorage = "/persistent";

}  // namespace

TGameFolders locateGameFolders(const std::filesystem::path& programFolder) {
  TFolderFacts facts;
  facts.HasData = holdsGameData;
  facts.Writable = [](const std::filesystem::path&) { return false; };
  facts.XdgDataHome = PlayerStorage;
  return locateGameFolders(programFolder, facts);
}

}  // namespace platform
