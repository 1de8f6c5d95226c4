#pragma once
// Where the game reads its data and where it keeps the player's files.
//
// The game runs from two kinds of place. In a game folder (the build's, or
// one unpacked from an archive) the data lies beside the program: Data/,
// Sounds/, play.url. In an installation the program is in bin/ and its data
// in share/vantorix/ beside bin/. The data is read where it lies.
//
// The player's files (the settings, the best times, the online settings)
// stay in a game folder, beside the data, as long as the game can write
// there: the build's folder works as it always has. An installation's data
// folder is never written to, nor a game folder the game cannot write to:
// there the player's files live in the player's own data folder,
// $XDG_DATA_HOME/vantorix (by default ~/.local/share/vantorix), made when
// first needed; on Windows, %APPDATA%\Vantorix.
#include <filesystem>
#include <functional>
#include <string>

namespace platform {

struct TGameFolders {
  std::filesystem::path Data;
  std::filesystem::path Player;
};

// What the rule needs to know of the machine.
struct TFolderFacts {
  // The folder holds the game's data (Data/data1.oil).
  std::function<bool(const std::filesystem::path&)> HasData;
  // The game may make and replace files in the folder.
  std::function<bool(const std::filesystem::path&)> Writable;
  // $XDG_DATA_HOME, and the player's home folder; either may be empty.
  std::string XdgDataHome;
  std::string Home;
  // %APPDATA% on Windows (the player's roaming application data); empty
  // elsewhere. When it is known, it holds the player's folder.
  std::filesystem::path AppData;
};

// Whether the folder holds the game's data (Data/data1.oil).
bool holdsGameData(const std::filesystem::path& folder);

// The installation's data folder for a program in `programFolder`.
std::filesystem::path installedDataFolder(const std::filesystem::path& programFolder);

// The player's own data folder for the game: %APPDATA%\Vantorix on Windows;
// elsewhere $XDG_DATA_HOME/vantorix when
// that is an absolute path (the only kind the variable may hold), else
// ~/.local/share/vantorix; empty without a home folder either.
std::filesystem::path userDataFolder(const TFolderFacts& facts);

TGameFolders locateGameFolders(const std::filesystem::path& programFolder,
                               const TFolderFacts& facts);
// The same with this machine's facts.
TGameFolders locateGameFolders(const std::filesystem::path& programFolder);

// Makes the player's folder (and what leads to it) when it is not there yet,
// readable by the player alone. Throws std::runtime_error naming it when it
// cannot be made.
void makePlayerFolder(const std::filesystem::path& folder);

}  // namespace platform
