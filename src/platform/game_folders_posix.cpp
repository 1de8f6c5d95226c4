// The machine's facts for the game's folders on POSIX systems.
#include "platform/game_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

TGameFolders locateGameFolders(const std::filesystem::path& programFolder) {
  TFolderFacts facts;
  facts.HasData = holdsGameData;
  facts.Writable = [](const std::filesystem::path& folder) {
    // Making files in a folder needs both write and search permission.
    return access(folder.c_str(), W_OK | X_OK) == 0;
  };
  // The value is stored as is; userDataFolder ignores it when it is empty or relative.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"))
    facts.XdgDataHome = xdg;
  // An empty HOME counts as unset, and the password database supplies the home folder instead.
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    facts.Home = home;
  } else if (const passwd* entry = getpwuid(getuid());
             entry != nullptr && entry->pw_dir != nullptr) {
    facts.Home = entry->pw_dir;
  }
  return locateGameFolders(programFolder, facts);
}

}  // namespace platform
