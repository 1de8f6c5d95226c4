/*
 * Tests that drive the race screen frame by frame through a headless game on a rectangle track.
 * They cover the start lights that hold the cars until frame 250, the race clock's timing and its
 * counting of hundredths, the pause and leave-question screens that stop and restart that clock,
 * leaving the race for the main menu, and the key bindings that drive the player's car and are
 * recorded. The StartedRace fixture enters gsRace in its constructor, so each test begins before
 * any race frame has run. An "F =" note gives the frame count of the frame just run, counted from
 * 0.
 */
#include <gtest/gtest.h>

#include "app/menu_sprites.h"
#include "app/screen_exit_race.h"
#include "app/screen_pause.h"
#include "app/screen_race.h"
#include "cars/enemy_car.h"
#include "cars/player.h"
#include "race/start_arrows.h"
#include "support/race_fixture.h"

using testing_support::RaceGame;

namespace {

struct StartedRace : ::testing::Test {
  StartedRace() : race(testing_support::rectangleTrack()), form(race.form) {
    form.EnterScreen(gsRace);
  }
  // race is declared before form, and members are built in declaration order, so race.form exists
  // by the time the initialiser list binds form to it; swapping the two declarations would bind
  // form to an object not yet built.
  RaceGame race;
  TForm1& form;
};

}  // namespace

// Fifty frames (F = 0 .. 49) make no light sound. F = 50 plays the first svet1 and F = 150 the
// second. At F = 250 svet2 plays and the controls, the clock and the opponents all go on; the
// start arrows last through F = 300.
TEST_F(StartedRace, TheLightsHoldTheCarsUntilFrame250) {
  race.game.frames(50);
  EXPECT_EQ(form.Sound3D.PlayCount("svet1"), 0);
  race.game.frame();  // F = 50
  EXPECT_EQ(form.Sound3D.PlayCount("svet1"), 1);
  race.game.frames(100);  // F = 150
  EXPECT_EQ(form.Sound3D.PlayCount("svet1"), 2);
  // Giving the opponents a speed of 3 checks that each held frame actively sets it back to 0,
  // rather than only never raising it.
  for (int i = 0; i < form.Race.OpponentCount; ++i)
    form.Race.OpponentCars[static_cast<std::size_t>(i)]->Speed = 3;
  race.game.frames(99);  // F = 249
  for (int i = 0; i < form.Race.OpponentCount; ++i) {
    EXPECT_EQ(form.Race.OpponentCars[static_cast<std::size_t>(i)]->Speed, 0);
    EXPECT_FALSE(form.Race.OpponentCars[static_cast<std::size_t>(i)]->Racing);
  }
  EXPECT_FALSE(form.Race.PlayerCar->ControlsEnabled);
  EXPECT_FALSE(form.RaceTimer.Enabled());
  race.game.frame();  // F = 250: the start signal
  EXPECT_EQ(form.Sound3D.PlayCount("svet2"), 1);
  EXPECT_TRUE(form.Race.PlayerCar->ControlsEnabled);
  EXPECT_TRUE(form.RaceTimer.Enabled());
  for (int i = 0; i < form.Race.OpponentCount; ++i)
    EXPECT_TRUE(form.Race.OpponentCars[static_cast<std::size_t>(i)]->Racing);
  ASSERT_NE(form.Race.StartArrows, nullptr);
  race.game.frames(50);  // F = 251 .. 300
  EXPECT_EQ(form.Race.StartArrows, nullptr);
  // The sequence counts 301 frames in all (F = 0 .. 300) and then stops counting, so 20 more
  // frames leave the count at 301.
  EXPECT_EQ(form.RaceScreen().StartFrame(), 301);
  race.game.frames(20);
  EXPECT_EQ(form.RaceScreen().StartFrame(), 301) << "the sequence runs once";
}

// On a busy machine the start signal's frame can be well into its work when
// it starts the clock; counted from then, the clock would run behind the
// frames and the race's own replay would be refused.
TEST_F(StartedRace, TheClockCountsFromWhenTheStartSignalsFrameWasDue) {
  // After these 250 frames, the next one is the start signal's frame.
  race.game.frames(250);  // F = 0 .. 249
  // The start signal's frame was due 8 ms ago: its work took that long.
  const double due = platform::monotonicSeconds() - 0.008;
  // The frame timer takes its frame as due at `due`, so the race frame that follows has that time
  // to start the race clock from.
  form.OmegaTimer1.Enabled = true;
  ASSERT_TRUE(form.OmegaTimer1.TakeFrame(due));
  race.game.frame();  // F = 250
  ASSERT_TRUE(form.RaceTimer.Enabled());
  // The clock ticks each hundredth counted from `due`. At due + 10.1 ms one tick is owed, and at
  // due + 20.1 ms one more; the extra 0.1 ms keeps each check off the exact boundary. Counted from
  // 8 ms later, the first call would find no tick.
  EXPECT_EQ(form.RaceTimer.TakeTicks(due + 0.0101), 1);
  EXPECT_EQ(form.RaceTimer.TakeTicks(due + 0.0201), 1);
}

TEST_F(StartedRace, TheRedLightShowsFromFrame51) {
  const auto redPixels = [this] {
    // The red light at (280, 28), 60 x 60, over the housing at (300, 50):
    // its top strip lies above the housing.
    return form.OmegaScreen1.PixelAt(290, 35);
  };
  // The red light is not on the screen after 51 frames but is after 52, so the frame that first
  // shows it is the one after F = 50.
  race.game.frames(51);  // the frame with F = 50 is the 51st
  EXPECT_NE(redPixels(), 0xFFFF0000u);
  race.game.frame();
  EXPECT_EQ(redPixels(), 0xFFFF0000u);
}

// RaceTimerTimer is called directly, with no frames, so the count is exact: 150 hundredths make 1
// s and 50 hundredths, written 0:01:50. LapTiming is set so that the player's lap time counts as
// well.
TEST_F(StartedRace, TheClockCountsHundredthsForEveryCar) {
  form.Race.PlayerCar->LapTiming = true;
  for (int i = 0; i < 150; ++i)
    form.RaceTimerTimer();
  EXPECT_EQ(FormatRaceTime(form.Race.PlayerCar->RaceTime), "0:01:50");
  EXPECT_EQ(FormatRaceTime(form.Race.PlayerCar->LapTime), "0:01:50");
  for (int i = 0; i < form.Race.OpponentCount; ++i) {
    EXPECT_EQ(FormatRaceTime(form.Race.OpponentCars[static_cast<std::size_t>(i)]->RaceTime),
              "0:01:50");
  }
}

TEST_F(StartedRace, PausingDuringTheLightsKeepsTheClockOffAndTheSequenceWhereItStood) {
  race.game.frames(100);
  race.game.tapKey(SDLK_p);
  race.game.frame();  // the race frame runs, then its keys open the pause
  // After 101 frames the count is 101, so the frame in which P was read still ran its race work
  // before the pause opened.
  const int frameCount = form.RaceScreen().StartFrame();
  EXPECT_EQ(frameCount, 101);
  EXPECT_EQ(form.CurrentScreen, gsPause);
  EXPECT_TRUE(form.GameCursor->Visible);
  EXPECT_EQ(form.Sound3D.PlayCount("check1"), 1);
  race.game.frames(30);
  EXPECT_EQ(form.RaceScreen().StartFrame(), frameCount) << "the race stands still";
  // Escape closes the pause. The clock stays off because the start signal has not come yet, and
  // the pause panel is released.
  race.game.tapKey(SDLK_ESCAPE);
  race.game.frame();
  EXPECT_EQ(form.CurrentScreen, gsRace);
  EXPECT_FALSE(form.RaceTimer.Enabled());
  EXPECT_FALSE(form.GameCursor->Visible);
  EXPECT_EQ(form.ScreenObject<TPauseScreen>(gsPause).Panel(), nullptr);
  // The next frame is a race frame again and counts on from where the sequence stood.
  race.game.frame();
  EXPECT_EQ(form.RaceScreen().StartFrame(), frameCount + 1);
}

TEST_F(StartedRace, PausingAfterTheStartStopsAndRestartsTheClock) {
  race.game.frames(260);
  ASSERT_TRUE(form.RaceTimer.Enabled());
  race.game.tapKey(SDLK_F1);
  race.game.frame();
  EXPECT_FALSE(form.RaceTimer.Enabled());
  // Sound is switched off before the pause closes, to show that the check2 click plays whatever
  // the setting.
  form.SoundOn = false;
  race.game.tapKey(SDLK_F1);
  race.game.frame();
  EXPECT_TRUE(form.RaceTimer.Enabled());
  EXPECT_EQ(form.Sound3D.PlayCount("check2"), 1) << "closing the pause clicks whatever the setting";
}

TEST_F(StartedRace, TheLeaveQuestionSlidesInAndCanContinue) {
  race.game.frames(260);
  // The sprite count before the panel exists lets the end of the test check that every sprite the
  // panel added was removed.
  const int sprites = form.OmegaSprite1.Count();
  race.game.tapKey(SDLK_ESCAPE);
  race.game.frame();
  ASSERT_EQ(form.CurrentScreen, gsExitRace);
  EXPECT_FALSE(form.RaceTimer.Enabled());
  race.game.frames(25);
  // After 25 frames the panel has slid to x 187 and both buttons stand at their places.
  EXPECT_FLOAT_EQ(form.ScreenObject<TExitRaceScreen>(gsExitRace).Panel()->X, 187.0f);
  EXPECT_EQ(form.MenuButtons[0]->Left, 418);
  EXPECT_EQ(form.MenuButtons[1]->Left, 307);
  // Clicking button 0 returns to the race and starts the clock again; the GUI page and the panel
  // are released.
  form.MenuButtons[0]->OnClick();
  EXPECT_EQ(form.CurrentScreen, gsRace);
  EXPECT_TRUE(form.RaceTimer.Enabled());
  EXPECT_EQ(form.GuiPage, nullptr);
  EXPECT_EQ(form.ScreenObject<TExitRaceScreen>(gsExitRace).Panel(), nullptr);
  EXPECT_EQ(form.OmegaSprite1.Count(), sprites) << "the panel is gone";
  EXPECT_NE(form.Race.PlayerCar, nullptr) << "the race goes on";
}

TEST_F(StartedRace, AbandoningTheRaceReturnsToTheMenusWithTheirMusic) {
  // gamemusic is started first, so that finding menumusic playing afterwards shows the music was
  // switched.
  form.Sound3D.PlayModule("gamemusic");
  race.game.frames(10);
  race.game.tapKey(SDLK_ESCAPE);
  race.game.frame();
  // Escape opens the leave question, and Return on it abandons the race.
  race.game.tapKey(SDLK_RETURN);
  race.game.frame();
  EXPECT_EQ(form.CurrentScreen, gsMainMenu);
  EXPECT_EQ(form.Race.PlayerCar, nullptr);
  EXPECT_TRUE(form.Sound3D.ModulePlaying("menumusic"));
  EXPECT_NE(form.RunningString, nullptr);
  EXPECT_NE(form.MenuLights[0], nullptr);
  // Only the cursor and the new menu sprites remain.
  for (int i = 0; i < form.OmegaSprite1.Count(); ++i) {
    const std::string& name = form.OmegaSprite1.Items(i)->Name;
    EXPECT_TRUE(name == "cursor" || name == "planet" || name == "light" || name.empty()) << name;
  }
  // Nothing is checked after these five frames; they only show that the menus go on running once
  // the race is torn down.
  race.game.frames(5);
}

// The player's keys reach the car as the frame's input, through the key
// bindings, and the race records what the car was given.
TEST_F(StartedRace, TheBoundKeysDriveTheCarAndTheRaceRecordsThem) {
  // 251 frames run F = 0 .. 250, which includes the start signal, so the controls are on.
  race.game.frames(251);
  ASSERT_TRUE(form.Race.PlayerCar->ControlsEnabled);
  race.game.keyDown(SDLK_UP);
  race.game.frames(30);
  EXPECT_GT(form.Race.PlayerCar->Speed, 0.2);
  race.game.keyUp(SDLK_UP);
  race.game.frame();
  EXPECT_DOUBLE_EQ(form.Race.PlayerCar->Thrust, 0.0) << "the release lets go of the pedal";
  // The release was used by the frame that acted on it, so its flag is cleared.
  EXPECT_FALSE(form.KeysReleased[vk::Up]) << "the release is taken once the car acted on it";

  // Bound elsewhere, the arrow does nothing and the new key drives.
  form.Controls.CarKeys[static_cast<std::size_t>(TCarAction::Accelerate)] = vk::KeyA;
  // The speed while the car rolls is the reference: with Up bound elsewhere the car slows below
  // it, and with A it gains.
  const double rolling = form.Race.PlayerCar->Speed;
  race.game.keyDown(SDLK_UP);
  race.game.frames(10);
  EXPECT_LT(form.Race.PlayerCar->Speed, rolling);
  race.game.keyUp(SDLK_UP);
  race.game.keyDown(SDLK_a);
  race.game.frames(10);
  EXPECT_GT(form.Race.PlayerCar->Speed, rolling);

  // Only the Keys records are kept. They hold what the car was given, not which key was pressed:
  // the unbound Up adds nothing, and A, bound to accelerate, is recorded as replay_keys::Up. A is
  // still held at the end, so no release follows it.
  std::vector<std::uint16_t> keys;
  for (const TReplayRecord& record : form.Race.Recording().Records) {
    if (record.Kind == TReplayRecordKind::Keys)
      keys.push_back(static_cast<std::uint16_t>(record.Value));
  }
  const std::uint16_t upLetGo = replay_keys::Up << replay_keys::ReleasedShift;
  EXPECT_EQ(keys, (std::vector<std::uint16_t>{replay_keys::Up, upLetGo, replay_keys::Up}));
}
