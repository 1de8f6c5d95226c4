// A virtual controller, plugged into SDL like a real one, drives the whole
// game: the key tables, the menus and the player's car.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "cars/player.h"
#include "platform/keys.h"
#include "support/headless_game.h"
#include "support/race_fixture.h"
#include "support/virtual_pad.h"

using testing_support::HeadlessGame;
using testing_support::RaceGame;
using testing_support::VirtualPad;

namespace {

// Both key tables taken together, compared entry by entry, so a stray key set by any input shows
// up as a difference.
struct Tables {
  TKeyTable down;
  TKeyTable released;
  bool operator==(const Tables&) const = default;
};

// Returns copies, so later events leave the snapshot unchanged.
Tables tablesOf(const TForm1& form) {
  return {form.KeysDown, form.KeysReleased};
}

// Run before each part of a case, so a snapshot holds only the effect of the input that follows.
void clearTables(TForm1& form) {
  form.KeysDown.fill(false);
  form.KeysReleased.fill(false);
}

// The game starts before the pad exists, so the pad arrives as a controller plugged in while the
// game runs; pumping events lets the game open it before any test body runs.
struct PluggedPad : ::testing::Test {
  PluggedPad() {
    game.start();
    pad = std::make_unique<VirtualPad>();
    game.pumpEvents();
  }
  HeadlessGame game;
  // Bound in the member initialiser, which runs after game is built because game is declared
  // first.
  TForm1& form = game.form();
  std::unique_ptr<VirtualPad> pad;
};

}  // namespace

TEST_F(PluggedPad, TheGameOpensAControllerPluggedInWhileItRuns) {
  EXPECT_EQ(game.application().Pads().openCount(), 1);
}

TEST_F(PluggedPad, ButtonsFillTheKeyTablesExactlyAsTheirKeysDo) {
  struct Case {
    SDL_GameControllerButton button;
    SDL_Keycode key;
    std::uint16_t code;
  };
  // Each button is paired with the key whose effect on both tables it must match; X and the right
  // shoulder both stand for Space.
  const Case cases[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, SDLK_UP, vk::Up},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDLK_DOWN, vk::Down},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDLK_LEFT, vk::Left},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDLK_RIGHT, vk::Right},
      {SDL_CONTROLLER_BUTTON_A, SDLK_RETURN, vk::Return},
      {SDL_CONTROLLER_BUTTON_B, SDLK_ESCAPE, vk::Escape},
      {SDL_CONTROLLER_BUTTON_X, SDLK_SPACE, vk::Space},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDLK_SPACE, vk::Space},
      {SDL_CONTROLLER_BUTTON_START, SDLK_p, vk::KeyP},
  };
  for (const Case& c : cases) {
    // Names the button in any failure inside this pass of the loop.
    SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.button));
    clearTables(form);
    // The keyboard's effect, held and then released, becomes the reference the button is checked
    // against.
    game.keyDown(c.key);
    game.pumpEvents();
    const Tables keyHeld = tablesOf(form);
    game.keyUp(c.key);
    game.pumpEvents();
    const Tables keyReleased = tablesOf(form);

    clearTables(form);
    pad->press(c.button);
    game.pumpEvents();
    EXPECT_TRUE(form.KeysDown[c.code]);
    EXPECT_FALSE(form.KeysReleased[c.code]);
    // The whole-table comparison proves the button touched no entry the key leaves alone.
    EXPECT_EQ(tablesOf(form), keyHeld);
    pad->release(c.button);
    game.pumpEvents();
    EXPECT_FALSE(form.KeysDown[c.code]);
    EXPECT_TRUE(form.KeysReleased[c.code]);
    EXPECT_EQ(tablesOf(form), keyReleased);
  }
}

// In a race, A sets Up instead of Return; the screen is switched to pause before the release to
// show that the release lets go of the key set by the press.
TEST_F(PluggedPad, AAcceleratesWhileARaceIsDriven) {
  form.CurrentScreen = gsRace;
  pad->press(SDL_CONTROLLER_BUTTON_A);
  game.pumpEvents();
  EXPECT_TRUE(form.KeysDown[vk::Up]);
  EXPECT_FALSE(form.KeysDown[vk::Return]);
  form.CurrentScreen = gsPause;
  pad->release(SDL_CONTROLLER_BUTTON_A);
  game.pumpEvents();
  EXPECT_FALSE(form.KeysDown[vk::Up]);
  EXPECT_TRUE(form.KeysReleased[vk::Up]) << "the press's key comes up, though the race is paused";
  EXPECT_FALSE(form.KeysReleased[vk::Return]);
}

TEST_F(PluggedPad, TheStickPressesNothingInsideItsDeadZone) {
  // 6000 on either axis lies inside the dead zone, so neither direction is held.
  pad->axis(SDL_CONTROLLER_AXIS_LEFTX, 6000);
  pad->axis(SDL_CONTROLLER_AXIS_LEFTY, -6000);
  game.pumpEvents();
  EXPECT_FALSE(form.KeysDown[vk::Right]);
  EXPECT_FALSE(form.KeysDown[vk::Up]);

  pad->axis(SDL_CONTROLLER_AXIS_LEFTX, 25000);
  game.pumpEvents();
  EXPECT_TRUE(form.KeysDown[vk::Right]);
  // Once pressed, the stick stays held at 12000 and is let go only at 2000, so falling back below
  // the press level does not release it.
  pad->axis(SDL_CONTROLLER_AXIS_LEFTX, 12000);
  game.pumpEvents();
  EXPECT_TRUE(form.KeysDown[vk::Right]) << "between the dead zone and the press level";
  EXPECT_FALSE(form.KeysReleased[vk::Right]);
  pad->axis(SDL_CONTROLLER_AXIS_LEFTX, 2000);
  game.pumpEvents();
  EXPECT_FALSE(form.KeysDown[vk::Right]);
  EXPECT_TRUE(form.KeysReleased[vk::Right]);
}

TEST_F(PluggedPad, UnpluggingWhileHoldingLetsGoAndAnotherControllerTakesOver) {
  // The right trigger fully in holds Up, and it is held together with the d-pad left.
  pad->axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  pad->press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  game.pumpEvents();
  ASSERT_TRUE(form.KeysDown[vk::Up]);
  ASSERT_TRUE(form.KeysDown[vk::Left]);

  // Unplugging must release every key the pad held, marking each one released and closing the pad.
  pad->unplug();
  game.pumpEvents();
  EXPECT_EQ(game.application().Pads().openCount(), 0);
  EXPECT_FALSE(form.KeysDown[vk::Up]) << "an unplugged pad must not keep the car accelerating";
  EXPECT_FALSE(form.KeysDown[vk::Left]);
  EXPECT_TRUE(form.KeysReleased[vk::Up]);
  EXPECT_TRUE(form.KeysReleased[vk::Left]);

  // Cleared so the Escape check sees only the second pad's press.
  clearTables(form);
  // The second pad is opened by the next pump, as the open count shows.
  VirtualPad second;
  game.pumpEvents();
  EXPECT_EQ(game.application().Pads().openCount(), 1);
  second.press(SDL_CONTROLLER_BUTTON_B);
  game.pumpEvents();
  EXPECT_TRUE(form.KeysDown[vk::Escape]);
}

TEST_F(PluggedPad, BLeavesTheHelpPagesLikeEscape) {
  form.LeaveScreen(gsLogo);
  form.EnterScreen(gsHelp);
  game.frames(3);
  // The press alone leaves the help page; the release returns to the main menu.
  pad->press(SDL_CONTROLLER_BUTTON_B);
  game.frame();
  EXPECT_EQ(form.CurrentScreen, gsHelp) << "menus act on the release";
  pad->release(SDL_CONTROLLER_BUTTON_B);
  game.frame();
  EXPECT_EQ(form.CurrentScreen, gsMainMenu);
}

namespace {

// Compared with exact equality, so pad and keys must give identical physics, not merely close
// values.
struct DriveResult {
  double speed;
  double heading;
  double thrust;
  bool operator==(const DriveResult&) const = default;
};

// Lets gtest print both results in full when they differ.
void PrintTo(const DriveResult& r, std::ostream* out) {
  *out << "speed " << r.speed << ", heading " << r.heading << ", thrust " << r.thrust;
}

// The same race, started the same way, driven through `steps`: accelerate for
// a second, steer right while accelerating, then let go of both.
template <class Steps>
DriveResult driveStartedRace(Steps steps) {
  // Each drive builds its own race, so both drives start from the same state.
  RaceGame race(testing_support::rectangleTrack());
  race.form.EnterScreen(gsRace);
  VirtualPad pad;
  // After this fixed run of frames the player's controls must be enabled, so the steps start with
  // the car drivable.
  race.game.frames(251);
  EXPECT_TRUE(race.form.Race.PlayerCar->ControlsEnabled);
  steps(race.game, pad);
  const TPlayer& player = *race.form.Race.PlayerCar;
  return {player.Speed, player.Heading, player.Thrust};
}

}  // namespace

TEST(GamepadRace, TriggerAndStickDriveTheCarExactlyAsTheArrowKeys) {
  const DriveResult byKeys = driveStartedRace([](HeadlessGame& game, VirtualPad&) {
    game.keyDown(SDLK_UP);
    game.frames(90);
    game.keyDown(SDLK_RIGHT);
    game.frames(30);
    game.keyUp(SDLK_RIGHT);
    game.keyUp(SDLK_UP);
    game.frames(10);
  });
  const DriveResult byPad = driveStartedRace([](HeadlessGame& game, VirtualPad& pad) {
    // Full trigger stands for Up and the stick fully right for Right; moving both back to 0 stands
    // for releasing the keys.
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    game.frames(90);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    game.frames(30);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    game.frames(10);
  });
  // Without these checks a car that never moved would make the comparison pass trivially.
  EXPECT_GT(byKeys.speed, 1.0) << "the drive must have got the car going";
  EXPECT_NE(byKeys.heading, 0.0) << "and turned it";
  EXPECT_EQ(byPad, byKeys);
}

TEST(GamepadRace, AAcceleratesAndTheHandbrakeButtonsSlide) {
  const DriveResult byKeys = driveStartedRace([](HeadlessGame& game, VirtualPad&) {
    game.keyDown(SDLK_UP);
    game.frames(60);
    game.keyDown(SDLK_SPACE);
    game.frames(5);
  });
  const DriveResult byPad = driveStartedRace([](HeadlessGame& game, VirtualPad& pad) {
    pad.press(SDL_CONTROLLER_BUTTON_A);
    game.frames(60);
    pad.press(SDL_CONTROLLER_BUTTON_X);
    game.frames(5);
  });
  // Negative thrust shows the handbrake held the car back after it had been accelerating.
  EXPECT_LT(byKeys.thrust, 0.0) << "the handbrake holds the car back";
  EXPECT_EQ(byPad, byKeys);
}
