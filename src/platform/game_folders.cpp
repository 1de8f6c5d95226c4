/*
 * Decides where the data is read and where the player's files go. locateGameFolders takes the
 * machine's facts as a TFolderFacts, with the disk checks passed in as functions. It combines
 * installedDataFolder and userDataFolder, and makePlayerFolder creates the player folder it chose.
 */
#include "platform/game_folders.h"

#include <stdexcept>
#include <system_error>

namespace platform {

namespace {

constexpr const char* GameName = "vantorix";
constexpr const char* WindowsFolderName = "Vantorix";

}  // namespace

bool holdsGameData(const std::filesystem::path& folder) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(folder / "Data" / "data1.oil", ignored);
}

std::filesystem::path installedDataFolder(const std::filesystem::path& programFolder) {
  // A program in /opt/x/bin gives /opt/x/share/vantorix; lexically_normal folds the ".." without
  // touching the disk.
  return (programFolder / ".." / "share" / GameName).lexically_normal();
}

std::filesystem::path userDataFolder(const TFolderFacts& facts) {
  if (!facts.AppData.empty())
    return facts.AppData / WindowsFolderName;
  const std::filesystem::path xdg(facts.XdgDataHome);
  // A relative XDG_DATA_HOME is ignored, and the home folder is used instead.
  if (!xdg.empty() && xdg.is_absolute())
    return xdg / GameName;
  if (!facts.Home.empty())
    return std::filesystem::path(facts.Home) / ".local" / "share" / GameName;
  return {};
}

TGameFolders locateGameFolders(const std::filesystem::path& programFolder,
                               const TFolderFacts& facts) {
  const std::filesystem::path user = userDataFolder(facts);
  const std::filesystem::path installed = installedDataFolder(programFolder);
  // An installation is chosen only when the program folder lacks data and share/vantorix has it.
  // Without a user folder, the player's files share the data folder.
  if (!facts.HasData(programFolder) && facts.HasData(installed))
    return {installed, user.empty() ? installed : user};
  // A game folder, or no data anywhere: then the start-up names the missing
  // file beside the program, where a game folder would have it.
  const bool writable = facts.Writable(programFolder);
  return {programFolder, writable || user.empty() ? programFolder : user};
}

void makePlayerFolder(const std::filesystem::path& folder) {
  std::error_code error;
  if (std::filesystem::is_directory(folder, error))
    return;
  std::filesystem::create_directories(folder, error);
  if (error) {
    throw std::runtime_error("The folder \"" + folder.string() +
                             "\" for your settings cannot be made (" + error.message() + ").");
  }
  // A failure here does not throw; only a failed creation above does.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, error);
}

}  // namespace platform
