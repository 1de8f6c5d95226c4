// Watching replays and racing the ghost of the best lap, in the headless
// game: a race is raced by the autopilot until its results open, and what the
// game then shows must be that race as a re-run makes it, frame by frame.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/screen_choose_track.h"
#include "app/screen_race.h"
#include "app/screen_race_over.h"
#include "app/screen_watch_replay.h"
#include "cars/headless_race.h"
#include "race/replay_file.h"
#include "race/replay_settings.h"
#include "race/replay_store.h"
#include "world/replay_run.h"

using car_testing::HeadlessRace;
using car_testing::RaceSetup;
using testing_support::TempFolder;

namespace {

using Trace = std::vector<std::vector<TCarTrace>>;

// One frame of the race screen, the clock on the nominal clock and the
// autopilot at the keys; drawn only when asked.
void raceFrame(HeadlessRace& race, bool drawn = false) {
  TForm1& form = race.form();
  race.pilot();
  // Winds the race clock up to the nominal clock for this frame before the frame runs, so the
  // recorded clock neither gains nor lags.
  while (form.Race.ClockTicks < NominalClockTicks(form.Race.RaceFrame))
    form.RaceTimerTimer();
  // Fast-forward skips the drawing; it is set back afterwards so that a frame run outside this
  // helper is drawn as usual.
  form.RaceScreen().SetFastForward(!drawn);
  race.game().frame();
  form.RaceScreen().SetFastForward(false);
}

// Races until the results open.
void raceToResults(HeadlessRace& race) {
  int frames = 0;
  // The post-increment counts each frame before the check, so at most frameLimit frames run; the
  // loop also stops as soon as the screen leaves the race.
  while (race.form().CurrentScreen == gsRace && frames++ < race.frameLimit())
    raceFrame(race);
  // An ASSERT in a helper only returns from the helper; the calling test goes on.
  ASSERT_EQ(race.form().CurrentScreen, gsRaceOver);
}

// Re-runs the replay and keeps the traces taken after each of its frames, so index n holds the
// race after race frame n + 1. The trace is returned even when the run is refused; the EXPECT
// marks the test failed.
Trace rerunTrace(const TReplay& replay) {
  // One runner serves every call.
  static const TReplayRunner runner(VANTORIX_GAME_DIR);
  Trace trace;
  TReplayRunOptions options;
  options.AfterFrame = [&](const TRaceWorld& world) { trace.push_back(traceOf(world)); };
  const TReplayRun run = runner.run(replay, options);
  EXPECT_TRUE(std::holds_alternative<TVerifiedRace>(run));
  return trace;
}

void writeFile(const std::filesystem::path& file, const std::string& bytes) {
  // Makes the missing folders first; the bytes are written as given, in binary.
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace

TEST(WatchReplay, TheRaceJustRunIsWatchedFrameByFrameAsTheRerunRunsItAtAnySpeed) {
  HeadlessRace race(RaceSetup{0, 0, 1, -1, std::nullopt, 12345, {}});
  raceToResults(race);
  TForm1& form = race.form();
  const TReplay replay = form.Race.Recording();
  const Trace expected = rerunTrace(replay);
  ASSERT_EQ(expected.size(), replay.Frames);
  // Lets the results count up for 100 frames first, so that the stage, score and screen frame
  // captured below sit mid-way and their return after Escape can be checked.
  race.game().frames(100);
  const auto& results = form.ScreenObject<TRaceOverScreen>(gsRaceOver);
  const int stage = results.ResultStage();
  const int score = form.Score;
  const int screenFrame = results.Frames();

  race.game().tapKey(SDLK_r);
  race.game().frame();
  ASSERT_EQ(form.CurrentScreen, gsWatchReplay);
  // Watching starts the race over from its first frame.
  EXPECT_EQ(form.Race.RaceFrame, 0u);
  // Nothing of a watched race is kept.
  std::filesystem::remove(form.PlayerPath(LastReplayName));

  // Runs the given number of screen frames and checks the race after each against the re-run at
  // index frame - 1; frame 0 has nothing to compare. Returns the race frames gained, or 0 at the
  // first mismatch, which also fails the leg's count.
  const auto watched = [&](int screenFrames) {
    const std::uint32_t before = form.Race.RaceFrame;
    for (int i = 0; i < screenFrames; ++i) {
      race.game().frame();
      const std::uint32_t frame = form.Race.RaceFrame;
      if (frame > 0 && traceOf(form.Race) != expected[frame - 1]) {
        ADD_FAILURE() << "the watched race leaves the re-run's in race frame " << frame - 1;
        return std::uint32_t{0};
      }
    }
    return form.Race.RaceFrame - before;
  };
  // Each key is let go before the first of the leg's screen frames.
  struct Leg {
    SDL_Keycode key;
    int screenFrames;
    std::uint32_t raceFrames;
    const char* label;
  };
  // Each leg's race frames follow from the speed: LEFT and MINUS halve it (20 screen frames give
  // 10, then 5), p pauses (30 give 0), PERIOD steps one race frame however many screen frames
  // follow, SPACE plays on at 1/4x (8 give 2), RIGHT, EQUALS and KP_PLUS double it (10 at 4x give
  // 40), and a second RIGHT at 4x leaves it at 4x.
  const Leg legs[] = {
      {SDLK_UNKNOWN, 40, 40, "1x"}, {SDLK_LEFT, 20, 10, "1/2x"},  {SDLK_MINUS, 20, 5, "1/4x"},
      {SDLK_p, 30, 0, "1/4x"},      {SDLK_PERIOD, 10, 1, "1/4x"}, {SDLK_PERIOD, 3, 1, "1/4x"},
      {SDLK_SPACE, 8, 2, "1/4x"},   {SDLK_RIGHT, 4, 2, "1/2x"},   {SDLK_EQUALS, 4, 4, "1x"},
      {SDLK_KP_PLUS, 10, 20, "2x"}, {SDLK_RIGHT, 10, 40, "4x"},   {SDLK_RIGHT, 10, 40, "4x"},
  };
  for (const Leg& leg : legs) {
    SCOPED_TRACE(leg.label);
    if (leg.key != SDLK_UNKNOWN)
      race.game().tapKey(leg.key);
    EXPECT_EQ(watched(leg.screenFrames), leg.raceFrames);
    EXPECT_EQ(form.WatchScreen().Playback()->label(), leg.label);
  }
  EXPECT_EQ(form.WatchScreen().Playback()->paused(), false);
  // At 4x each screen frame runs four race frames; ten screen frames are spare. With 400 race
  // frames left, 110 screen frames run.
  const int rest = static_cast<int>(replay.Frames - form.Race.RaceFrame) / 4 + 10;
  watched(rest);
  EXPECT_EQ(form.Race.RaceFrame, replay.Frames);
  EXPECT_EQ(form.CurrentScreen, gsWatchReplay) << "the end of a replay holds until Escape";

  race.game().tapKey(SDLK_ESCAPE);
  race.game().frame();
  EXPECT_EQ(form.CurrentScreen, gsRaceOver);
  // Back on the results the race stands at its end again, not where the watching stopped.
  EXPECT_EQ(traceOf(form.Race), expected.back());
  EXPECT_EQ(results.ResultStage(), stage);
  EXPECT_EQ(form.Score, score);
  EXPECT_EQ(results.Frames(), screenFrame) << "the count-up goes on from where it was";
  // The last replay was removed before watching, so any file here would have been written by the
  // watching.
  EXPECT_FALSE(std::filesystem::exists(form.PlayerPath(LastReplayName)));
}

TEST(WatchReplay, EscapeMidwayBringsTheResultsBackOverTheRaceAsItEnded) {
  HeadlessRace race(RaceSetup{0, 0, 1, -1, std::nullopt, 12345, {}});
  raceToResults(race);
  TForm1& form = race.form();
  const std::vector<TCarTrace> end = traceOf(form.Race);
  // Waits, at most 2000 frames, for the count-up to show the first button.
  for (int i = 0; i < 2000 && !form.MenuButtons[0]->Visible; ++i)
    race.game().frame();
  ASSERT_TRUE(form.MenuButtons[0]->Visible) << "Next";
  testing_support::press(*form.MenuButtons[0]);
  race.game().frame();
  ASSERT_TRUE(form.MenuButtons[2]->Visible) << "the question whether to send the score";
  // R is taken while the question is up, and the question must come back after Escape.
  race.game().tapKey(SDLK_r);
  race.game().frames(30);
  ASSERT_EQ(form.CurrentScreen, gsWatchReplay);
  race.game().tapKey(SDLK_ESCAPE);
  race.game().frame();
  ASSERT_EQ(form.CurrentScreen, gsRaceOver);
  // Only 30 frames were watched, yet the race is back at its end.
  EXPECT_EQ(traceOf(form.Race), end);
  EXPECT_TRUE(form.MenuButtons[2]->Visible);
  EXPECT_TRUE(form.MenuButtons[1]->Visible);
  EXPECT_FALSE(form.MenuButtons[0]->Visible);
}

TEST(WatchReplay, ABestReplayThatCannotBeWatchedGivesTheMessageOnTheChoiceOfTrack) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // A replay on another track name with a made-up hash; its full bytes are expected to be refused
  // naming another version of the track, and its first 20 bytes as cut short. Messages are matched
  // as parts of the text.
  TReplay otherTrack;
  otherTrack.TrackName = "Data\\data2.prd";
  otherTrack.TrackHash = 1;
  otherTrack.Laps = 1;
  otherTrack.Frames = 10;
  const std::vector<std::uint8_t> otherBytes = writeReplay(otherTrack);
  const Case cases[] = {
      {"random bytes", "not a replay at all, just some words", "The replay cannot be watched."},
      {"cut short", std::string(otherBytes.begin(), otherBytes.begin() + 20),
       "The replay cannot be watched."},
      {"another version of the track", std::string(otherBytes.begin(), otherBytes.end()),
       "another version of the track"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new game for each case, so no message or screen carries over.
    testing_support::HeadlessGame game;
    game.start();
    TForm1& form = game.form();
    form.Tracks[0].Available = true;
    writeFile(form.PlayerPath(bestReplayName(0)), c.bytes);
    form.LeaveScreen(gsLogo);
    form.EnterScreen(gsChooseTrack);
    game.frames(30);
    // The best race is offered whatever the file's bytes; they are read only when R is pressed.
    ASSERT_TRUE(form.ScreenObject<TChooseTrackScreen>(gsChooseTrack).BestRaceHere());
    game.tapKey(SDLK_r);
    game.frame();
    ASSERT_TRUE(form.MessagePanel.Up());
    EXPECT_NE(form.MessagePanel.Current().Text.find(c.reason), std::string::npos)
        << form.MessagePanel.Current().Text;
    // Return takes the message down and leaves the choice of track as it was.
    game.tapKey(SDLK_RETURN);
    game.frames(3);
    EXPECT_FALSE(form.MessagePanel.Up());
    EXPECT_EQ(form.CurrentScreen, gsChooseTrack);
  }
}

TEST(WatchReplay, TheBestRaceIsWatchedFromTheChoiceOfTrackAndEscapeGoesBackThere) {
  TempFolder player;
  {
    HeadlessRace race(RaceSetup{0, 0, 1, -1, std::nullopt, 12345, player.path()});
    raceToResults(race);
  }
  testing_support::HeadlessGame game(testing_support::GameSetup{1, true, false, player.path()});
  game.start();
  TForm1& form = game.form();
  form.Tracks[0].Available = true;
  form.LeaveScreen(gsLogo);
  form.EnterScreen(gsChooseTrack);
  game.frames(30);
  ASSERT_TRUE(form.ScreenObject<TChooseTrackScreen>(gsChooseTrack).BestRaceHere());
  game.tapKey(SDLK_r);
  game.frame();
  ASSERT_EQ(form.CurrentScreen, gsWatchReplay);
  game.frames(300);
  // Watched from the choice of track, the replay runs one race frame per screen frame.
  EXPECT_EQ(form.Race.RaceFrame, 300u);
  game.tapKey(SDLK_ESCAPE);
  game.frame();
  EXPECT_EQ(form.CurrentScreen, gsChooseTrack);
  // Leaving the replay clears the player's car.
  EXPECT_EQ(form.Race.PlayerCar, nullptr);
  EXPECT_FALSE(form.MessagePanel.Up());
}

TEST(Ghost, TheBestLapDrawsBesideThePlayerAndTouchesNothing) {
  TempFolder withGhost;
  {
    HeadlessRace record(RaceSetup{0, 0, 1, -1, std::nullopt, 12345, withGhost.path()});
    raceToResults(record);
  }
  // The same player's files, the ghost switched off.
  ASSERT_TRUE(std::filesystem::exists(withGhost.path() / "Replays" / "track1-best.vxr"));
  TempFolder withoutGhost;
  std::filesystem::copy(withGhost.path(), withoutGhost.path(),
                        std::filesystem::copy_options::recursive);
  writeFile(withoutGhost.path() / "Replays.cfg", "ghost=off\n");

  // The race with the ghost and without, one after the other: the games share
  // the random sequence. Another car than the ghost's, so that the two part.
  struct Run {
    Trace trace;
    std::vector<std::uint32_t> pixels;
    int drawnFrame = -1;
    double ghostX = 0;
    double ghostY = 0;
    int ghostFrames = 0;
  };
  const auto race = [](const std::filesystem::path& folder, bool ghost, int drawAt) {
    Run run;
    HeadlessRace game(RaceSetup{0, 2, 1, -1, std::nullopt, 777, folder});
    TForm1& form = game.form();
    // The ghost is loaded in both runs; only the setting says whether it is shown.
    EXPECT_TRUE(form.RaceScreen().Ghost().has_value());
    EXPECT_EQ(form.ReplaySettings.Ghost, ghost);
    int frames = 0;
    while (form.CurrentScreen == gsRace && frames < game.frameLimit()) {
      // No pose means no ghost is driven in this frame.
      const TGhostPose* pose =
          form.RaceScreen().Ghost() ? form.RaceScreen().Ghost()->pose() : nullptr;
      run.ghostFrames += pose != nullptr ? 1 : 0;
      // Once the note has gone, one frame is drawn with the ghost on the
      // screen and clear of the player's car.
      bool draw = frames == drawAt;
      // Only the run with the ghost picks the frame: after frame 300, the ghost's centre on the
      // screen is its pose plus the world offset plus half the car's size; it must lie 60 pixels
      // inside the edges and more than 80 from the player's car.
      if (drawAt < 0 && run.drawnFrame < 0 && pose != nullptr && frames > 300) {
        run.ghostX = pose->X + form.Race.WorldOffsetX + form.Race.PlayerCar->Width / 2.0;
        run.ghostY = pose->Y + form.Race.WorldOffsetY + form.Race.PlayerCar->Height / 2.0;
        draw = run.ghostX > 60 && run.ghostX < 740 && run.ghostY > 60 && run.ghostY < 420 &&
               std::hypot(run.ghostX - PlayerCarX, run.ghostY - PlayerCarY) > 80;
      }
      raceFrame(game, draw);
      if (draw) {
        run.drawnFrame = frames;
        run.pixels = form.OmegaScreen1.ReadPixels();
      }
      run.trace.push_back(traceOf(form.Race));
      ++frames;
    }
    EXPECT_EQ(form.CurrentScreen, gsRaceOver);
    return run;
  };
  const Run on = race(withGhost.path(), true, -1);
  ASSERT_GE(on.drawnFrame, 0) << "the ghost never showed clear of the player";
  // The run without the ghost draws the very same frame, so the two pictures can be set pixel by
  // pixel against each other.
  const Run off = race(withoutGhost.path(), false, on.drawnFrame);
  EXPECT_EQ(on.trace, off.trace) << "the ghost touched the race";
  EXPECT_GT(on.ghostFrames, 500) << "the ghost drove its lap";
  ASSERT_EQ(off.drawnFrame, on.drawnFrame);
  int near = 0;
  int far = 0;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      // The pixels are read as 800 by 600, row after row.
      const auto i = static_cast<std::size_t>(y * 800 + x);
      // The car, and its name over it.
      const bool ghostPlace = std::hypot(x - on.ghostX, y - on.ghostY) < 40 ||
                              (std::abs(x - on.ghostX) < 60 && y < on.ghostY && y > on.ghostY - 60);
      if (on.pixels[i] != off.pixels[i])
        ++(ghostPlace ? near : far);
    }
  }
  EXPECT_GT(near, 100) << "the ghost car at " << on.ghostX << ", " << on.ghostY;
  EXPECT_EQ(far, 0) << "nothing but the ghost differs";
}

TEST(Ghost, GSwitchesTheGhostAndTheChoiceIsKeptForTheNextGame) {
  TempFolder player;
  {
    HeadlessRace race(RaceSetup{0, 0, 1, -1, std::nullopt, 12345, player.path()});
    // With no settings file in the folder the ghost is on.
    ASSERT_TRUE(race.form().ReplaySettings.Ghost) << "on without a file";
    race.game().tapKey(SDLK_g);
    race.game().frame();
    EXPECT_FALSE(race.form().ReplaySettings.Ghost);
    EXPECT_EQ(race.form().CurrentScreen, gsRace);
  }
  // The choice is in the settings file once the race is gone, and the next game starts with it.
  EXPECT_FALSE(loadReplaySettings(player.path() / ReplaySettingsName).Ghost);
  testing_support::HeadlessGame game(testing_support::GameSetup{1, true, false, player.path()});
  game.start();
  EXPECT_FALSE(game.form().ReplaySettings.Ghost);
}
