// The save files of a whole game against what a player's folder can hold: a
// file that is there but cannot be read, a damaged one, one far larger than
// the game writes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "players/player_profile.h"
#include "players/save_files.h"
#include "support/headless_game.h"

namespace {

namespace fs = std::filesystem;
using testing_support::HeadlessGame;

const std::string Settings(SettingsFileName);
const std::string BestTimes(BestTimesFileName);

void writeText(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::string textOf(const fs::path& file) {
  return platform::readTextFile(file).value_or("(cannot be read)");
}

TSettingsFile settingsWith(const std::vector<std::string>& names) {
  TSettingsFile settings;
  for (const std::string& name : names)
    addProfile(settings.Profiles, settings.ProfileCount, settings.CurrentProfile, name);
  settings.CurrentProfile = 0;
  settings.PlayerName = names.empty() ? "" : names.front();
  return settings;
}

TBestTimes catalogueTimes() {
  TTrackTable tracks;
  std::int32_t current = 0;
  std::int32_t last = 0;
  BuildTrackCatalogue(tracks, current, last);
  return bestTimesOf(tracks);
}

TBestTimes timesWithFirst(const TRaceTime& time) {
  TBestTimes times = catalogueTimes();
  times[0] = time;
  return times;
}

TBestTimes bestTimesIn(const fs::path& file) {
  return parseBestTimesFile(textOf(file), TBestTimes{}).BestTimes;
}

std::string timeText(const TRaceTime& time) {
  return FormatRaceTime(time);
}

// The exit question answered "Yes" from wherever the game is.
void quitWithYes(HeadlessGame& game) {
  TForm1& form = game.form();
  form.LeaveScreen(form.CurrentScreen);
  form.EnterScreen(gsExitGame);
  game.tapKey(SDLK_RETURN);
  game.frame();
  ASSERT_TRUE(form.Closing());
}

// ---------------------------------------------------------------------------
// A file that is there but cannot be read is not a missing one.

enum class Unreadable { Folder, LinkToItself, LinkThroughAFile };

struct UnreadableCase {
  const std::string* file;
  Unreadable kind;
  int error;
};

// Makes `file` something that exists but that no one, root included, can
// read as a file.
void makeUnreadable(const fs::path& file, Unreadable kind) {
  switch (kind) {
    case Unreadable::Folder:
      fs::create_directory(file);
      break;
    case Unreadable::LinkToItself:
      fs::create_symlink(file.filename(), file);
      break;
    case Unreadable::LinkThroughAFile:
      writeText(file.parent_path() / "plain", "a file, not a folder\n");
      fs::create_symlink(fs::path("plain") / file.filename(), file);
      break;
  }
}

bool unchanged(const fs::path& file, Unreadable kind) {
  if (kind == Unreadable::Folder)
    return fs::is_directory(fs::symlink_status(file)) && fs::is_empty(file);
  const fs::path target =
      kind == Unreadable::LinkToItself ? file.filename() : fs::path("plain") / file.filename();
  return fs::is_symlink(fs::symlink_status(file)) && fs::read_symlink(file) == target;
}

TEST(UnreadableSaveFile, IsNamedWithItsReasonAndNeverWrittenOver) {
  const UnreadableCase cases[] = {
      {&Settings, Unreadable::Folder, EISDIR},
      {&Settings, Unreadable::LinkToItself, ELOOP},
      {&Settings, Unreadable::LinkThroughAFile, ENOTDIR},
      {&BestTimes, Unreadable::Folder, EISDIR},
      {&BestTimes, Unreadable::LinkToItself, ELOOP},
      {&BestTimes, Unreadable::LinkThroughAFile, ENOTDIR},
  };
  for (const UnreadableCase& c : cases) {
    SCOPED_TRACE(*c.file + ", " + std::strerror(c.error));
    HeadlessGame game;
    const fs::path file = game.folder() / *c.file;
    const bool settingsHeld = c.file == &Settings;
    makeUnreadable(file, c.kind);
    // The other file is sound.
    if (settingsHeld) {
      writeText(game.folder() / BestTimes, bestTimesFileText(catalogueTimes()));
    } else {
      writeText(game.folder() / Settings, settingsFileText(settingsWith({"Ann"})));
    }
    game.start();
    TForm1& form = game.form();
    const auto& shown = game.application().Messages().Shown();
    ASSERT_EQ(shown.size(), 1U) << "one message at start-up";
    EXPECT_NE(shown[0].find("\"" + file.string() + "\""), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find(std::string("(") + std::strerror(c.error) + ")"), std::string::npos)
        << shown[0];
    EXPECT_NE(shown[0].find("will not be saved"), std::string::npos) << shown[0];

    // The game plays on, and everything that would save tries to.
    if (settingsHeld) {
      EXPECT_EQ(form.ProfileCount, 0);
      addProfile(form.Profiles, form.ProfileCount, form.CurrentProfile, "Bob");
      form.ApplyCurrentProfile();
    }
    form.Tracks[0].BestTime = TRaceTime{12, 34, 1};
    form.MusicOn = false;
    quitWithYes(game);
    game.finish();

    EXPECT_TRUE(unchanged(file, c.kind));
    EXPECT_EQ(shown.size(), 1U) << "no write was tried: " << shown.back();
    // The file that could be read is saved as ever.
    if (settingsHeld) {
      EXPECT_EQ(timeText(bestTimesIn(game.folder() / BestTimes)[0]), "1:34:12");
    } else {
      EXPECT_FALSE(parseSettingsFile(textOf(game.folder() / Settings)).Settings.MusicOn);
    }
  }
}

// ---------------------------------------------------------------------------
// A damaged file is kept beside the new one before it is first written over.

struct DamagedCase {
  const std::string* file;
  std::string damaged;
  std::string laterDamaged;
};

// Each file cut off part way: its last lines are missing.
std::vector<DamagedCase> damagedCases() {
  const std::string settings = settingsFileText(settingsWith({"Ann", "Bob"}));
  const std::string times = bestTimesFileText(timesWithFirst({5, 10, 1}));
  return {
      {&Settings, settings.substr(0, settings.size() - 30), settings.substr(0, 200)},
      {&BestTimes, times.substr(0, times.size() / 2), times.substr(0, 100)},
  };
}

TEST(DamagedSaveFile, IsKeptBesideTheNewOneAndTheMessageSaysWhere) {
  for (const DamagedCase& c : damagedCases()) {
    SCOPED_TRACE(*c.file);
    HeadlessGame game;
    const fs::path file = game.folder() / *c.file;
    const fs::path copy = game.folder() / (*c.file + ".damaged");
    writeText(file, c.damaged);
    game.start();
    const auto& shown = game.application().Messages().Shown();
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_NE(shown[0].find("is damaged"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("kept as \"" + *c.file + ".damaged\""), std::string::npos) << shown[0];
    EXPECT_EQ(textOf(copy), c.damaged);

    quitWithYes(game);
    game.finish();
    EXPECT_EQ(shown.size(), 1U);
    EXPECT_NE(textOf(file), c.damaged) << "the save wrote the mended file";
    EXPECT_EQ(textOf(copy), c.damaged);
  }
}

TEST(DamagedSaveFile, AnEarlierCopyIsNeverWrittenOver) {
  for (const DamagedCase& c : damagedCases()) {
    SCOPED_TRACE(*c.file);
    HeadlessGame game;
    const fs::path file = game.folder() / *c.file;
    const fs::path copy = game.folder() / (*c.file + ".damaged");
    writeText(copy, c.damaged);
    writeText(file, c.laterDamaged);
    game.start();
    const auto& shown = game.application().Messages().Shown();
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_NE(shown[0].find("\"" + *c.file + ".damaged\" already keeps an earlier damaged file"),
              std::string::npos)
        << shown[0];
    quitWithYes(game);
    game.finish();
    EXPECT_EQ(textOf(copy), c.damaged);
  }
}

TEST(DamagedSaveFile, AFileFarLargerThanTheGameWritesIsReadOnlyInPartAndKept) {
  const std::uintmax_t size = 2 * 1024 * 1024;
  for (const std::string* name : {&Settings, &BestTimes}) {
    SCOPED_TRACE(*name);
    HeadlessGame game;
    const fs::path file = game.folder() / *name;
    // A sound file with a great tail of zero bytes behind it.
    writeText(file, name == &Settings ? settingsFileText(settingsWith({"Ann"}))
                                      : bestTimesFileText(timesWithFirst({5, 10, 1})));
    fs::resize_file(file, size);
    game.start();
    TForm1& form = game.form();
    const auto& shown = game.application().Messages().Shown();
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_NE(shown[0].find("larger than 1 MiB"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("kept as \"" + *name + ".damaged\""), std::string::npos) << shown[0];
    // What lies at its beginning is still the player's.
    if (name == &Settings) {
      EXPECT_EQ(form.ProfileCount, 1);
      EXPECT_EQ(form.Profiles[0].Name, "Ann");
    } else {
      EXPECT_EQ(timeText(form.Tracks[0].BestTime), "1:10:05");
    }
    EXPECT_EQ(fs::file_size(game.folder() / (*name + ".damaged")), size);
  }
}

}  // namespace
