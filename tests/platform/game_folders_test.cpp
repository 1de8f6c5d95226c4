// Where the game reads its data and keeps the player's files, for the places
// it runs from: the build's game folder, an unpacked folder, an installation.
#include "platform/game_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "app/form.h"
#include "players/save_files.h"
#include "support/headless_game.h"

namespace {

namespace fs = std::filesystem;

// A pretend machine: the folders that hold game data, the folders the player may write to, and the
// environment values that locateGameFolders reads through TFolderFacts.
struct Machine {
  std::set<std::string> withData;
  std::set<std::string> writable;
  std::string xdg = {};
  std::string home = "/home/racer";
  // %APPDATA%, which only Windows sets.
  std::string appData = {};

  // The lambdas capture this, so the facts are valid only while the Machine lives; in the loop
  // below it is the Case held in the array.
  platform::TFolderFacts facts() const {
    platform::TFolderFacts facts;
    // A folder counts as having data only if its string form matches an entry in the set exactly,
    // so the paths in the cases have to be written the same way.
    facts.HasData = [this](const fs::path& folder) { return withData.count(folder.string()) > 0; };
    facts.Writable = [this](const fs::path& folder) { return writable.count(folder.string()) > 0; };
    facts.XdgDataHome = xdg;
    facts.Home = home;
    facts.AppData = appData;
    return facts;
  }
};

TEST(GameFolders, EachPlaceTheGameRunsFrom) {
  struct Case {
    const char* what;
    Machine machine;
    const char* program;
    const char* data;
    const char* player;
  };
  // Each machine lists, in order: data folders, writable folders, XDG_DATA_HOME, then, for the
  // Windows cases, an empty string that sets home to empty followed by APPDATA.
  const Case cases[] = {
      {"the build's game folder",
       {{"/src/build/game"}, {"/src/build/game"}, ""},
       "/src/build/game",
       "/src/build/game",
       "/src/build/game"},
      {"an unpacked game folder on a disk the player cannot write",
       {{"/media/cd/vantorix"}, {}, ""},
       "/media/cd/vantorix",
       "/media/cd/vantorix",
       "/home/racer/.local/share/vantorix"},
      {"installed for everyone",
       {{"/usr/share/vantorix"}, {}},
       "/usr/bin",
       "/usr/share/vantorix",
       "/home/racer/.local/share/vantorix"},
      {"installed where the player may write, which is still never written to",
       {{"/home/racer/opt/share/vantorix"},
        {"/home/racer/opt/bin", "/home/racer/opt/share/vantorix"},
        ""},
       "/home/racer/opt/bin",
       "/home/racer/opt/share/vantorix",
       "/home/racer/.local/share/vantorix"},
      {"installed, with XDG_DATA_HOME set",
       {{"/usr/share/vantorix"}, {}, "/data/racer"},
       "/usr/games",
       "/usr/share/vantorix",
       "/data/racer/vantorix"},
      {"a relative XDG_DATA_HOME counts for nothing",
       {{"/usr/share/vantorix"}, {}, "data"},
       "/usr/bin",
       "/usr/share/vantorix",
       "/home/racer/.local/share/vantorix"},
      {"no data anywhere: the start-up names it beside the program",
       {{}, {"/tmp/game"}, ""},
       "/tmp/game",
       "/tmp/game",
       "/tmp/game"},
      {"Windows: an unpacked folder the player may write keeps the player's files",
       {{"/games/vantorix"}, {"/games/vantorix"}, "", "", "/users/racer/appdata/roaming"},
       "/games/vantorix",
       "/games/vantorix",
       "/games/vantorix"},
      {"Windows: a folder in Program Files keeps them under %APPDATA%",
       {{"/program files/vantorix"}, {}, "", "", "/users/racer/appdata/roaming"},
       "/program files/vantorix",
       "/program files/vantorix",
       "/users/racer/appdata/roaming/Vantorix"},
  };
  for (const Case& c : cases) {
    // Only the program's folder and the facts go in, and the Data and Player folders come out.
    const platform::TGameFolders folders =
        platform::locateGameFolders(c.program, c.machine.facts());
    EXPECT_EQ(folders.Data, fs::path(c.data)) << c.what;
    EXPECT_EQ(folders.Player, fs::path(c.player)) << c.what;
  }
}

TEST(GameFolders, ThePlayersFolderIsMadeAtTheFirstSaveForThePlayerAlone) {
  testing_support::TempFolder home;
  const fs::path player = home.path() / ".local" / "share" / "vantorix";
  testing_support::GameSetup setup;
  setup.playerFolder = player;
  // The player folder sits under a fresh temporary home, so it cannot exist before the game runs.
  testing_support::HeadlessGame game(setup);
  game.start();
  // Starting the game alone must not create it.
  EXPECT_FALSE(fs::exists(player)) << "made before anything is saved";
  game.form().PlayerName = "Racer";
  game.form().SaveSettingsFile();
  game.form().SaveBestTimesFile();
  EXPECT_TRUE(fs::is_regular_file(player / std::string(SettingsFileName)));
  EXPECT_TRUE(fs::is_regular_file(player / std::string(BestTimesFileName)));
  // Only the owner's bits may be set, which is 0700.
  EXPECT_EQ(fs::status(player).permissions() & fs::perms::all, fs::perms::owner_all);
  // Nothing of the player's lands in the game folder.
  EXPECT_FALSE(fs::exists(game.folder() / std::string(SettingsFileName)));
  EXPECT_FALSE(fs::exists(game.folder() / std::string(BestTimesFileName)));
}

}  // namespace
