// The player's replay settings file: read without trusting it, written whole.
#include "race/replay_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "race/replay_playback.h"
#include "support/headless_game.h"

TEST(ReplaySettings, ReadsTheGhostLineAndLeavesTheDefaultForAnythingElse) {
  struct Case {
    std::string text;
    bool ghost;
  };
  const Case cases[] = {
      {"", true},
      {"ghost=off\n", false},
      {"  GHOST = Off \r\n", false},
      {"ghost=on\n", true},
      {"# ghost=off\n", true},
      {"ghost=maybe\n", true},
      {"ghost\n", true},
      {"other=off\nghost=off", false},
      {std::string("ghost=off\0\xff\xfe", 13), true},
      {"ghost=off\nghost=on\n", true},
  };
  for (const Case& c : cases) {
    // Ghost is on by default; only a well-formed ghost line changes it. Key and value ignore case
    // and surrounding spaces, a '#' line is skipped, unknown values keep the default, the last
    // ghost line wins, and text with a NUL or non-text bytes falls back to the default.
    EXPECT_EQ(parseReplaySettings(c.text).Ghost, c.ghost) << "'" << c.text << "'";
  }
}

TEST(ReplaySettings, ADamagedOrMissingFileGivesTheDefaultsAndASavedOneReadsBack) {
  testing_support::TempFolder folder;
  const auto file = folder.path() / "Replays.cfg";
  EXPECT_TRUE(loadReplaySettings(file).Ghost) << "missing";
  // One byte over MostReplaySettingsBytes is enough for the loader to ignore the content.
  std::ofstream(file, std::ios::binary) << std::string(MostReplaySettingsBytes + 1, 'x');
  EXPECT_TRUE(loadReplaySettings(file).Ghost) << "too long";
  std::filesystem::remove(file);
  // A folder at the file's path cannot be read as a file, and the load still returns the defaults.
  std::filesystem::create_directory(file);
  EXPECT_TRUE(loadReplaySettings(file).Ghost) << "a folder in the way";
  std::filesystem::remove(file);
  saveReplaySettings(file, {false});
  EXPECT_FALSE(loadReplaySettings(file).Ghost);
  saveReplaySettings(file, {true});
  EXPECT_TRUE(loadReplaySettings(file).Ghost);
}

TEST(ReplayPlayback, AFrameStepPausesAndStepsOneFrameEachTime) {
  TPlayback playback;
  playback.faster();
  // faster() leaves playback at 2x before the step; the step pauses, and togglePause later resumes
  // at that speed.
  playback.stepFrame();
  EXPECT_TRUE(playback.paused()) << "a step stops the race where it lands";
  EXPECT_EQ(playback.framesThisScreenFrame(), 1);
  // Steps are handed out once: the next screen frame gets none while paused.
  EXPECT_EQ(playback.framesThisScreenFrame(), 0);
  playback.stepFrame();
  playback.stepFrame();
  EXPECT_EQ(playback.framesThisScreenFrame(), 2) << "steps pressed within one screen frame";
  playback.togglePause();
  // Two screen frames at 2x give 2 + 2 = 4 race frames.
  EXPECT_EQ(playback.framesThisScreenFrame() + playback.framesThisScreenFrame(), 4)
      << "running again at 2x as before";
}

TEST(ReplayPlayback, EachSpeedStepsItsShareOfRaceFramesAndPauseStepsNone) {
  struct Case {
    int slower;
    int faster;
    int framesIn16;
    const char* label;
  };
  const Case cases[] = {
      {2, 0, 4, "1/4x"}, {1, 0, 8, "1/2x"}, {0, 0, 16, "1x"},  {0, 1, 32, "2x"},
      {0, 2, 64, "4x"},  {0, 9, 64, "4x"},  {9, 0, 4, "1/4x"},
  };
  for (const Case& c : cases) {
    TPlayback playback;
    for (int i = 0; i < c.slower; ++i)
      playback.slower();
    for (int i = 0; i < c.faster; ++i)
      playback.faster();
    int frames = 0;
    int most = 0;
    for (int i = 0; i < 16; ++i) {
      const int now = playback.framesThisScreenFrame();
      frames += now;
      most = std::max(most, now);
    }
    EXPECT_EQ(frames, c.framesIn16) << c.label;
    EXPECT_EQ(playback.label(), c.label);
    // At 1/4x one race frame comes every fourth screen frame, and at 4x four come each screen
    // frame, never a burst.
    EXPECT_LE(most, 4) << "frames come evenly";
    playback.togglePause();
    EXPECT_EQ(playback.framesThisScreenFrame(), 0);
  }
}
