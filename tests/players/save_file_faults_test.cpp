// The save files of a whole game against what a player's folder can hold: a
// file that is there but cannot be read, a damaged one, one far larger than
// the game writes; and the best times of a session that ends without the exit
// question, or with a record just set.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cars/player.h"
#include "platform/files.h"
#include "players/player_profile.h"
#include "players/save_files.h"
#include "support/file_faults.h"
#include "support/headless_game.h"
#include "support/race_fixture.h"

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

// A file replaced by a write gets a new inode; one left alone keeps its own.
ino_t inodeOf(const fs::path& file) {
  struct stat status {};
  return ::lstat(file.c_str(), &status) == 0 ? status.st_ino : 0;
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
  // The messages of the start-up are read and closed first, as a player
  // closes them: the panel holds every key from the screen below.
  for (int i = 0; i < 10 && form.MessagePanel.Up(); ++i) {
    game.tapKey(SDLK_RETURN);
    game.frame();
  }
  ASSERT_FALSE(form.MessagePanel.Up());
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

TEST(DamagedSaveFile, OneThatCannotBeKeptIsNeverWrittenOver) {
  HeadlessGame game;
  // The file is a link into another disk, so its bytes must be copied; and
  // the game folder's disk is full.
  const testing_support::FolderOnAnotherDisk other(game.folder());
  if (other.path().empty())
    GTEST_SKIP() << "no second file system at /dev/shm";
  const std::string damaged = damagedCases()[0].damaged;
  const fs::path target = other.path() / Settings;
  const fs::path file = game.folder() / Settings;
  writeText(target, damaged);
  fs::create_symlink(target, file);
  {
    const testing_support::FileSizeLimit fullDisk(16);
    game.start();
  }
  const auto& shown = game.application().Messages().Shown();
  ASSERT_EQ(shown.size(), 1U);
  EXPECT_NE(shown[0].find("is damaged"), std::string::npos) << shown[0];
  EXPECT_NE(shown[0].find("could not be kept as \"Config.cfg.damaged\" (" +
                          std::string(std::strerror(EFBIG)) + ")"),
            std::string::npos)
      << shown[0];
  EXPECT_NE(shown[0].find("will not be saved"), std::string::npos) << shown[0];

  game.form().MusicOn = false;
  quitWithYes(game);
  game.finish();
  EXPECT_EQ(shown.size(), 1U);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
  EXPECT_EQ(textOf(target), damaged);
  EXPECT_FALSE(fs::exists(fs::symlink_status(game.folder() / (Settings + ".damaged"))));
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

// ---------------------------------------------------------------------------
// The end of a session and a new record save what changed, and only that.

TEST(SessionEnd, ClosingTheWindowSavesTheBestTimesAndChangedSettings) {
  HeadlessGame game;
  writeText(game.folder() / Settings, settingsFileText(settingsWith({"Ann"})));
  writeText(game.folder() / BestTimes, bestTimesFileText(catalogueTimes()));
  game.start();
  TForm1& form = game.form();
  form.Tracks[2].BestTime = TRaceTime{3, 45, 0};
  form.MusicOn = false;
  // The close box, as the message loop of the program gets it.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  game.application().Run(form, {});
  ASSERT_TRUE(form.Closing());
  game.finish();
  EXPECT_EQ(timeText(bestTimesIn(game.folder() / BestTimes)[2]), "0:45:03");
  const TSettingsRead settings = parseSettingsFile(textOf(game.folder() / Settings));
  EXPECT_TRUE(settings.Problems.empty());
  EXPECT_FALSE(settings.Settings.MusicOn);
  EXPECT_EQ(settings.Settings.Profiles[0].Name, "Ann");
  EXPECT_TRUE(game.application().Messages().Shown().empty());
}

TEST(SessionEnd, FilesThatDidNotChangeAreNotWrittenAgain) {
  for (const bool filesThere : {true, false}) {
    for (const bool yes : {true, false}) {
      SCOPED_TRACE(std::string(filesThere ? "files there" : "no files") +
                   (yes ? ", ended by Yes" : ", window closed"));
      HeadlessGame game;
      const fs::path settings = game.folder() / Settings;
      const fs::path times = game.folder() / BestTimes;
      if (filesThere) {
        writeText(settings, settingsFileText(settingsWith({"Ann"})));
        writeText(times, bestTimesFileText(catalogueTimes()));
      }
      game.start();
      // "Yes" saves both files as it always has; the end after it has no
      // more to write.
      if (yes)
        quitWithYes(game);
      const ino_t settingsBefore = inodeOf(settings);
      const ino_t timesBefore = inodeOf(times);
      game.finish();
      EXPECT_EQ(inodeOf(settings), settingsBefore);
      EXPECT_EQ(inodeOf(times), timesBefore);
      EXPECT_EQ(fs::exists(settings), filesThere || yes);
    }
  }
}

// A race won in the given time on track 0, its race-over screen counted up
// to "Next", and "Next" pressed.
class RecordAfterARace : public ::testing::Test {
 protected:
  RecordAfterARace() : race(testing_support::rectangleTrack()), form(race.form) {}

  void finishAndPressNext(const TRaceTime& time) {
    addProfile(form.Profiles, form.ProfileCount, form.CurrentProfile, "Ann");
    form.EnterScreen(gsRace);
    ASSERT_EQ(form.CurrentTrack, 0);
    form.Race.PlayerCar->FinishPlace = 1;
    form.Race.Results[1].CarId = 100;
    form.Race.Results[1].Time = time;
    form.Race.PlayerFinished = true;
    form.EnterScreen(gsRaceOver);
    for (int frame = 0; frame < 3000 && !form.MenuButtons[0]->Visible; ++frame)
      race.game.frame();
    ASSERT_TRUE(form.MenuButtons[0]->Visible);
    race.game.click(354 + 45, 372 + 15);
    race.game.frame();
    ASSERT_TRUE(form.MenuButtons[1]->Visible) << "Next was pressed";
  }

  testing_support::RaceGame race;
  TForm1& form;
};

TEST_F(RecordAfterARace, ANewBestTimeIsSavedAtOnce) {
  const fs::path times = race.game.folder() / BestTimes;
  ASSERT_FALSE(fs::exists(times));
  finishAndPressNext({40, 50, 1});
  EXPECT_EQ(timeText(bestTimesIn(times)[0]), "1:50:40");
}

TEST_F(RecordAfterARace, ASlowerRaceLeavesTheBestTimesFileAlone) {
  const fs::path times = race.game.folder() / BestTimes;
  form.Tracks[0].BestTime = {0, 30, 1};
  platform::writeFileAtomically(times, bestTimesFileText(bestTimesOf(form.Tracks)));
  const ino_t before = inodeOf(times);
  finishAndPressNext({40, 50, 1});
  EXPECT_EQ(inodeOf(times), before);
  EXPECT_EQ(timeText(form.Tracks[0].BestTime), "1:30:00");
}

}  // namespace
