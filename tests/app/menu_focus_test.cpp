// The menus without a mouse: a focus on every screen with buttons, moved by
// the arrows and pressed by Enter or Space, and a gamepad that does the same.
// The journeys go from a first start through every screen to a race and back
// to the exit, with only keys, and with only a controller.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/screen_help.h"
#include "cars/player.h"
#include "platform/keys.h"
#include "support/headless_game.h"
#include "support/race_fixture.h"
#include "support/virtual_pad.h"

using testing_support::HeadlessGame;
using testing_support::VirtualPad;

namespace {

// The screen with one player at least, so the profile screens have one.
TForm1& openWithPlayer(HeadlessGame& game, TGameScreen screen) {
  game.start();
  TForm1& form = game.form();
  form.LeaveScreen(gsLogo);
  if (form.ProfileCount == 0) {
    form.Profiles[0].Name = "Ann";
    form.ProfileCount = 1;
  }
  form.EnterScreen(screen);
  return form;
}

const TOmegaControl* focused(const TForm1& form) {
  return form.GuiPage != nullptr ? form.GuiPage->Focused() : nullptr;
}

const TOmegaControl* button(const TForm1& form, int entry) {
  return form.MenuButtons[static_cast<std::size_t>(entry)];
}

// A key let go and the frame that sees it.
void tap(HeadlessGame& game, SDL_Keycode key, int times = 1) {
  for (int i = 0; i < times; ++i) {
    game.tapKey(key);
    game.frame();
  }
}

// How many pixels of a rectangle differ between two frames.
int changedPixels(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                  int left, int top, int width, int height) {
  int changed = 0;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      const auto i = static_cast<std::size_t>(y * 800 + x);
      changed += a[i] != b[i] ? 1 : 0;
    }
  }
  return changed;
}

}  // namespace

TEST(MenuFocus, EveryScreenOpensOnItsFirstButtonOrTheOneEnterAlwaysPressed) {
  struct Case {
    TGameScreen screen;
    int entry;
    const char* what;
  };
  const Case cases[] = {
      {gsMainMenu, 0, "START GAME"},
      {gsHelp, 0, "Back"},
      {gsOptions, 1, "the screen-mode toggle, top of the panel"},
      {gsExitGame, 0, "Yes, as Enter"},
      {gsChooseTrack, 3, "the race button, as Enter"},
      {gsChooseCar, 3, "the race button, as Enter"},
      {gsChangePlayer, 5, "Select, as Enter"},
      {gsDeletePlayer, 1, "No: deleting takes a deliberate move"},
      {gsNewPlayer, 0, "OK, as Enter"},
  };
  for (const Case& c : cases) {
    HeadlessGame game;
    TForm1& form = openWithPlayer(game, c.screen);
    ASSERT_NE(button(form, c.entry), nullptr) << c.what;
    EXPECT_EQ(focused(form), button(form, c.entry)) << c.what;
  }
}

// Under the pointer or focused by the keys, a button looks the same; moved
// away from, it looks as it did before.
TEST(MenuFocus, TheFocusedButtonShowsThePointerOverPicture) {
  HeadlessGame game;
  TForm1& form = openWithPlayer(game, gsMainMenu);
  game.frames(30);
  const TOmegaControl& start = *button(form, 0);
  // The left half of START GAME; the game's cursor will sit on its right end.
  const int left = start.Left;
  const int top = start.Top;
  const int width = start.Width / 2;
  const int height = start.Height;
  const auto byKeys = form.OmegaScreen1.ReadPixels();
  tap(game, SDLK_DOWN);
  game.frame();
  const auto movedAway = form.OmegaScreen1.ReadPixels();
  EXPECT_EQ(focused(form), button(form, 1));
  game.mouseMove(start.Left + start.Width - 10, start.Top + 20);
  game.frame();
  const auto byPointer = form.OmegaScreen1.ReadPixels();
  EXPECT_EQ(focused(form), &start) << "the pointer took the focus along";
  EXPECT_GT(changedPixels(byKeys, movedAway, left, top, width, height), 1000);
  EXPECT_LT(changedPixels(byKeys, byPointer, left, top, width, height), 10);
  // One button is lit at a time: OPTIONS only while it has the focus.
  const TOmegaControl& options = *button(form, 1);
  EXPECT_GT(changedPixels(byKeys, movedAway, options.Left, options.Top, options.Width / 2,
                          options.Height),
            1000);
  EXPECT_LT(changedPixels(byKeys, byPointer, options.Left, options.Top, options.Width / 2,
                          options.Height),
            10);
}

TEST(MenuFocus, ArrowsMoveInScreenOrderWithTheClickAndStepAgainWhileHeld) {
  HeadlessGame game;
  TForm1& form = openWithPlayer(game, gsMainMenu);
  tap(game, SDLK_DOWN);
  EXPECT_EQ(focused(form), button(form, 1)) << "OPTIONS";
  tap(game, SDLK_DOWN);
  EXPECT_EQ(focused(form), button(form, 5)) << "PLAYERS lies between OPTIONS and HELP";
  tap(game, SDLK_UP, 3);
  EXPECT_EQ(focused(form), button(form, 6)) << "round to the number of players, last in order";
  EXPECT_EQ(form.Sound3D.PlayCount("check1"), 5);
  tap(game, SDLK_LEFT);
  EXPECT_EQ(focused(form), button(form, 6)) << "no button left of it";
  tap(game, SDLK_RIGHT);
  EXPECT_EQ(focused(form), button(form, 0)) << "START GAME beside it";
  tap(game, SDLK_LEFT);
  EXPECT_EQ(focused(form), button(form, 6)) << "and back";
  EXPECT_EQ(form.Sound3D.PlayCount("check1"), 7);

  game.keyDown(SDLK_DOWN);
  game.frames(35);
  EXPECT_EQ(focused(form), button(form, 6)) << "not before 400 ms";
  game.frame();
  EXPECT_EQ(focused(form), button(form, 0));
  game.frames(11);
  EXPECT_EQ(focused(form), button(form, 1)) << "then every 120 ms";
  game.keyUp(SDLK_DOWN);
  game.frames(2);
  EXPECT_EQ(focused(form), button(form, 1)) << "letting go after repeats adds no step";
  EXPECT_EQ(form.Sound3D.PlayCount("check1"), 9);
  tap(game, SDLK_SPACE);
  EXPECT_EQ(form.CurrentScreen, gsOptions);
}

// The accelerator and the handbrake held as Escape brings up the question
// must not answer it as they are let go.
TEST(MenuFocus, KeysHeldSinceBeforeAScreenDoNothingOnIt) {
  testing_support::RaceGame race(testing_support::rectangleTrack());
  TForm1& form = race.form;
  form.EnterScreen(gsRace);
  race.game.frames(260);
  race.game.keyDown(SDLK_UP);
  race.game.keyDown(SDLK_SPACE);
  race.game.frames(5);
  tap(race.game, SDLK_ESCAPE);
  ASSERT_EQ(form.CurrentScreen, gsExitRace);
  const TOmegaControl* yes = button(form, 1);
  EXPECT_EQ(focused(form), yes);
  race.game.keyUp(SDLK_UP);
  race.game.keyUp(SDLK_SPACE);
  race.game.frames(3);
  EXPECT_EQ(form.CurrentScreen, gsExitRace);
  EXPECT_EQ(focused(form), yes);
  tap(race.game, SDLK_RIGHT);
  EXPECT_EQ(focused(form), button(form, 0)) << "a key pressed on the screen moves it";
  tap(race.game, SDLK_SPACE);
  EXPECT_EQ(form.CurrentScreen, gsRace) << "No: the race goes on";
}

TEST(MenuFocus, OnALockedTrackEnterStillDoesNothingUntilTheFocusMoves) {
  HeadlessGame game;
  TForm1& form = openWithPlayer(game, gsChooseTrack);
  form.CurrentTrack = 2;
  tap(game, SDLK_RIGHT);
  ASSERT_FALSE(button(form, 3)->Visible);
  tap(game, SDLK_RETURN);
  EXPECT_EQ(form.CurrentScreen, gsChooseTrack);
  tap(game, SDLK_UP);
  EXPECT_EQ(focused(form), button(form, 0)) << "from the hidden race button to next";
  tap(game, SDLK_UP, 2);
  EXPECT_EQ(focused(form), button(form, 2)) << "Back";
  tap(game, SDLK_RETURN);
  EXPECT_EQ(form.CurrentScreen, gsMainMenu);
}

TEST(MenuFocus, AfterTheRaceEnterGetsPastTheResultsWithoutSendingTheScore) {
  testing_support::RaceGame race(testing_support::rectangleTrack());
  TForm1& form = race.form;
  form.EnterScreen(gsRace);
  form.Race.PlayerCar->FinishPlace = 1;
  form.Race.Results[1].CarId = 100;
  form.Race.Results[1].Time = TRaceTime{50, 12, 1};
  form.Race.PlayerFinished = true;
  form.EnterScreen(gsRaceOver);
  tap(race.game, SDLK_RETURN);
  EXPECT_EQ(form.CurrentScreen, gsRaceOver) << "nothing to press during the count-up";
  int frames = 0;
  while (!button(form, 0)->Visible && frames++ < 2000)
    race.game.frame();
  EXPECT_EQ(focused(form), button(form, 0)) << "Next, once it shows";
  tap(race.game, SDLK_RETURN);
  EXPECT_EQ(focused(form), button(form, 1)) << "the question opens on No";
  tap(race.game, SDLK_LEFT);
  EXPECT_EQ(focused(form), button(form, 2)) << "Yes lies to its left";
  tap(race.game, SDLK_RIGHT);
  tap(race.game, SDLK_RETURN);
  EXPECT_EQ(form.CurrentScreen, gsChooseTrack);
}

// A first session with the keyboard alone.
TEST(KeyboardJourney, FromTheFirstStartThroughEveryScreenToTheExit) {
  HeadlessGame game;
  game.start();
  TForm1& form = game.form();
  game.frames(550);
  ASSERT_EQ(form.CurrentScreen, gsEnterName);
  game.typeText("Kay Dee");
  tap(game, SDLK_RETURN);
  ASSERT_EQ(form.CurrentScreen, gsMainMenu);
  EXPECT_EQ(form.PlayerName, "Kay Dee") << "Space typed into the name";

  // Options: sound off, a note typed with a space in it, Apply.
  tap(game, SDLK_DOWN);
  tap(game, SDLK_RETURN);
  ASSERT_EQ(form.CurrentScreen, gsOptions);
  // Past the music's slider and switch and the effects' slider.
  tap(game, SDLK_DOWN, 4);
  tap(game, SDLK_SPACE);
  EXPECT_FALSE(form.SoundOn);
  tap(game, SDLK_DOWN);
  // A Space key types a space, as a keyboard sends both.
  game.typeText("go fast ");
  tap(game, SDLK_SPACE);
  EXPECT_FALSE(form.SoundOn) << "Space went into the box, not to the toggle";
  tap(game, SDLK_DOWN);
  game.typeText("x");
  tap(game, SDLK_RETURN);
  ASSERT_EQ(form.CurrentScreen, gsMainMenu) << "Apply";
  EXPECT_EQ(form.ExtraInfo, "go fast ") << "the box stopped taking the typing at Apply";
  EXPECT_FALSE(form.SoundOn);

  // A track, a car and a race with a pause, left by the question.
  tap(game, SDLK_RETURN);
  ASSERT_EQ(form.CurrentScreen, gsChooseTrack);
  tap(game, SDLK_RIGHT);
  EXPECT_EQ(form.CurrentTrack, 1);
  tap(game, SDLK_LEFT);
  tap(game, SDLK_RETURN);
  ASSERT_EQ(form.CurrentScreen, gsChooseCar);
  tap(game, SDLK_RIGHT);
  tap(game, SDLK_LEFT);
  EXPECT_EQ(form.CurrentCar, 0);
  tap(game, SDLK_RETURN);
  ASSERT_EQ(form.CurrentScreen, gsRace);
  game.frames(260);
  game.keyDown(SDLK_UP);
  game.frames(90);
  EXPECT_GT(form.Race.PlayerCar->Speed, 1.0);
  tap(game, SDLK_p);
  EXPECT_EQ(form.CurrentScreen, gsPause);
  tap(game, SDLK_p);
  EXPECT_EQ(form.CurrentScreen, gsRace);
  tap(game, SDLK_ESCAPE);
  ASSERT_EQ(form.CurrentScreen, gsExitRace);
  game.keyUp(SDLK_UP);
  tap(game, SDLK_RETURN);
  ASSERT_EQ(form.CurrentScreen, gsMainMenu);

  // Players: a second player added and the first chosen again.
  tap(game, SDLK_DOWN, 2);
  tap(game, SDLK_RETURN);
  ASSERT_EQ(form.CurrentScreen, gsChangePlayer);
  tap(game, SDLK_LEFT, 2);
  tap(game, SDLK_RETURN);
  ASSERT_EQ(form.CurrentScreen, gsNewPlayer);
  game.typeText("Lu");
  tap(game, SDLK_RETURN);
  ASSERT_EQ(form.CurrentScreen, gsChangePlayer);
  EXPECT_EQ(form.ProfileCount, 2);
  EXPECT_EQ(form.CurrentProfile, 1);
  tap(game, SDLK_UP);
  tap(game, SDLK_RETURN);
  EXPECT_EQ(form.CurrentProfile, 0);
  EXPECT_EQ(form.PlayerName, "Kay Dee");
  tap(game, SDLK_ESCAPE);
  ASSERT_EQ(form.CurrentScreen, gsMainMenu);

  // Help: the pages turn with Left and Right.
  tap(game, SDLK_DOWN, 3);
  tap(game, SDLK_RETURN);
  ASSERT_EQ(form.CurrentScreen, gsHelp);
  tap(game, SDLK_RIGHT, 4);
  EXPECT_EQ(form.ScreenObject<THelpScreen>(gsHelp).Page(), 4) << "the last page, and no further";
  tap(game, SDLK_LEFT);
  EXPECT_EQ(form.ScreenObject<THelpScreen>(gsHelp).Page(), 3);
  tap(game, SDLK_ESCAPE);
  ASSERT_EQ(form.CurrentScreen, gsMainMenu);

  tap(game, SDLK_ESCAPE);
  ASSERT_EQ(form.CurrentScreen, gsExitGame);
  tap(game, SDLK_RETURN);
  EXPECT_TRUE(form.Closing());
}

namespace {

// A game driven by a virtual controller alone.
struct PadGame {
  PadGame() {
    game.start();
    game.pumpEvents();
  }
  // A button pressed and let go, with a frame after each.
  void push(SDL_GameControllerButton button, int times = 1) {
    for (int i = 0; i < times; ++i) {
      pad.press(button);
      game.frame();
      pad.release(button);
      game.frame();
    }
  }
  HeadlessGame game;
  VirtualPad pad;
  TForm1& form = game.form();
};

}  // namespace

TEST(GamepadJourney, FromTheFirstStartThroughEveryScreenToTheExit) {
  PadGame p;
  TForm1& form = p.form;
  ASSERT_EQ(p.game.application().Pads().openCount(), 1);
  p.game.frames(550);
  ASSERT_EQ(form.CurrentScreen, gsEnterName);
  // The name letter by letter: A, then a second letter turned on to C.
  p.push(SDL_CONTROLLER_BUTTON_DPAD_UP);
  p.push(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  p.push(SDL_CONTROLLER_BUTTON_DPAD_UP, 2);
  p.push(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  p.push(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  EXPECT_EQ(form.NameEdit->Text, "AC");
  p.push(SDL_CONTROLLER_BUTTON_A);
  ASSERT_EQ(form.CurrentScreen, gsMainMenu);
  EXPECT_EQ(form.PlayerName, "AC");

  // Options by the stick: music off, then Apply past the note box.
  p.pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 30000);
  p.game.frame();
  p.pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
  p.game.frame();
  p.push(SDL_CONTROLLER_BUTTON_A);
  ASSERT_EQ(form.CurrentScreen, gsOptions);
  // The music's slider, then its switch.
  p.push(SDL_CONTROLLER_BUTTON_DPAD_DOWN, 2);
  p.push(SDL_CONTROLLER_BUTTON_A);
  EXPECT_FALSE(form.MusicOn);
  p.push(SDL_CONTROLLER_BUTTON_DPAD_DOWN, 4);
  EXPECT_EQ(focused(form), button(form, 0)) << "Apply";
  p.push(SDL_CONTROLLER_BUTTON_A);
  ASSERT_EQ(form.CurrentScreen, gsMainMenu);
  EXPECT_FALSE(form.MusicOn);

  // A race on the second track: the trigger accelerates, Start pauses and
  // resumes, B asks and A answers.
  p.push(SDL_CONTROLLER_BUTTON_A);
  ASSERT_EQ(form.CurrentScreen, gsChooseTrack);
  p.push(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  EXPECT_EQ(form.CurrentTrack, 1);
  p.push(SDL_CONTROLLER_BUTTON_A);
  ASSERT_EQ(form.CurrentScreen, gsChooseCar);
  p.push(SDL_CONTROLLER_BUTTON_B);
  ASSERT_EQ(form.CurrentScreen, gsChooseTrack) << "B goes back";
  p.push(SDL_CONTROLLER_BUTTON_A);
  p.push(SDL_CONTROLLER_BUTTON_A);
  ASSERT_EQ(form.CurrentScreen, gsRace);
  p.game.frames(260);
  p.pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  p.game.frames(90);
  EXPECT_GT(form.Race.PlayerCar->Speed, 1.0);
  p.push(SDL_CONTROLLER_BUTTON_START);
  EXPECT_EQ(form.CurrentScreen, gsPause);
  p.push(SDL_CONTROLLER_BUTTON_START);
  EXPECT_EQ(form.CurrentScreen, gsRace);
  p.push(SDL_CONTROLLER_BUTTON_B);
  ASSERT_EQ(form.CurrentScreen, gsExitRace);
  p.pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
  p.push(SDL_CONTROLLER_BUTTON_A);
  ASSERT_EQ(form.CurrentScreen, gsMainMenu);

  // Players, reached by holding the D-pad: it steps after 400 ms, again
  // 120 ms later, and not as it is let go.
  p.pad.press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  p.game.frames(platform::KeyRepeat::FirstDelay + platform::KeyRepeat::Interval);
  p.pad.release(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  p.game.frames(2);
  EXPECT_EQ(focused(form), button(form, 5));
  p.push(SDL_CONTROLLER_BUTTON_A);
  ASSERT_EQ(form.CurrentScreen, gsChangePlayer);
  p.push(SDL_CONTROLLER_BUTTON_DPAD_LEFT, 3);
  EXPECT_EQ(focused(form), button(form, 4)) << "Back, at the left end of the row";
  p.push(SDL_CONTROLLER_BUTTON_A);
  ASSERT_EQ(form.CurrentScreen, gsMainMenu);

  // Help: the D-pad turns the pages, B goes back.
  p.push(SDL_CONTROLLER_BUTTON_DPAD_UP, 4);
  EXPECT_EQ(focused(form), button(form, 2))
      << "HELP, four up round from START GAME past the number of players";
  p.push(SDL_CONTROLLER_BUTTON_A);
  ASSERT_EQ(form.CurrentScreen, gsHelp);
  p.push(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 2);
  EXPECT_EQ(form.ScreenObject<THelpScreen>(gsHelp).Page(), 3);
  p.push(SDL_CONTROLLER_BUTTON_B);
  ASSERT_EQ(form.CurrentScreen, gsMainMenu);

  p.push(SDL_CONTROLLER_BUTTON_B);
  ASSERT_EQ(form.CurrentScreen, gsExitGame);
  p.push(SDL_CONTROLLER_BUTTON_A);
  EXPECT_TRUE(form.Closing());
}
