// The controls screen in the headless game, worked by the keys and a pad as a
// player works it: reached from the options and back, an action's key or pad
// button chosen anew, a wait cancelled, a key used twice shown and named, the
// players paged and their defaults brought back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/controls_file.h"
#include "app/screen_controls.h"
#include "app/screen_help.h"
#include "app/screen_options.h"
#include "cars/player.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "support/headless_game.h"
#include "support/race_fixture.h"
#include "support/virtual_pad.h"

namespace controls_screen_test {

using Pads = platform::Gamepads;
using testing_support::HeadlessGame;
using testing_support::VirtualPad;

// Opens the controls screen in a headless game and lets 40 frames pass, enough for the screen to
// slide onto its panel before any test looks at positions or focus.
class ControlsScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    form = &game.openScreen(gsControls);
    game.frames(40);
  }
  TControlsScreen& screen() const { return form->ScreenObject<TControlsScreen>(gsControls); }
  const TOmegaControl* focused() const { return form->GuiPage->Focused(); }
  // A frame follows each tap so the game handles one before the next arrives.
  void tap(SDL_Keycode key, int times = 1) {
    for (int i = 0; i < times; ++i) {
      game.tapKey(key);
      game.frame();
    }
  }
  // Down and up again in frames of their own, as fingers do.
  void press(SDL_Keycode key) {
    // The release comes a frame after the press, so a test can check what the release alone does.
    game.keyDown(key);
    game.frame();
    game.keyUp(key);
    game.frame();
  }
  // The screen's lines are joined with blanks so a whole sentence can be searched with find.
  std::string lines() const {
    std::string all;
    for (const std::string& line : screen().Lines())
      all += line + " ";
    return all;
  }
  // The first player's bindings, the ones the screen shows when it opens.
  const TControls& first() const { return form->PlayerControls[0]; }
  HeadlessGame game;
  TForm1* form = nullptr;
};

// From the accelerator's key cell Down walks its column and Right crosses to the pad column. From
// Brake two Ups pass Accelerate and land on the players' arrows, one more wraps to the bottom
// row's Back, and Left reaches Defaults.
TEST_F(ControlsScreen, TheFocusOpensOnTheAcceleratorsKeyAndTheArrowsWalkTheTable) {
  TControlsScreen& s = screen();
  EXPECT_EQ(focused(), s.KeyCell(TControlAction::Accelerate));
  EXPECT_EQ(s.KeyCell(TControlAction::Accelerate)->Left, 366) << "slid in onto the panel";
  tap(SDLK_DOWN);
  EXPECT_EQ(focused(), s.KeyCell(TControlAction::Brake)) << "down the keys' column";
  tap(SDLK_RIGHT);
  EXPECT_EQ(focused(), s.PadCell(TControlAction::Brake));
  tap(SDLK_UP, 2);
  EXPECT_EQ(focused(), form->MenuButtons[TControlsScreen::NextPlayer])
      << "above the table, the players' arrows";
  tap(SDLK_UP);
  EXPECT_EQ(focused(), form->MenuButtons[TControlsScreen::Back]) << "round to the bottom row";
  tap(SDLK_LEFT);
  EXPECT_EQ(focused(), form->MenuButtons[TControlsScreen::Defaults]);
}

// Each key a player may press for the accelerator becomes its binding, and
// neither its press nor its release works anything else on the screen.
TEST_F(ControlsScreen, AChosenActionTakesTheNextKeyWhateverItIs) {
  // key is what is pressed, and bound is what the binding should hold afterwards.
  struct Case {
    SDL_Keycode key;
    std::uint16_t bound;
  };
  // Return, Space and Down would each work the menu if the wait did not take them; F5 is bound as
  // F1 + 4.
  const Case cases[] = {
      {SDLK_w, 'W'},
      {SDLK_RETURN, vk::Return},  // the key that chose the cell
      {SDLK_SPACE, vk::Space},    // which presses a focused control too
      {SDLK_DOWN, vk::Down},      // which moves the focus
      {SDLK_LCTRL, vk::LeftControl},
      {SDLK_F5, vk::F1 + 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.key));
    // Return on the focused key cell starts the wait; TWait holds the action and whether a pad
    // button rather than a key is awaited.
    tap(SDLK_RETURN);
    ASSERT_EQ(screen().Waiting(), (TControlsScreen::TWait{TControlAction::Accelerate, false}));
    EXPECT_NE(lines().find("Press the key for Player 1's Accelerate."), std::string::npos)
        << lines();
    press(c.key);
    EXPECT_EQ(screen().Waiting(), std::nullopt);
    EXPECT_EQ(first().Keys(TControlAction::Accelerate), std::vector<std::uint16_t>{c.bound});
    // Sixty more frames give the release every chance to act; the screen, the wait and the focus
    // must all stay as the binding left them.
    game.frames(60);
    EXPECT_EQ(form->CurrentScreen, gsControls);
    EXPECT_EQ(screen().Waiting(), std::nullopt) << "its release chose nothing again";
    EXPECT_EQ(focused(), screen().KeyCell(TControlAction::Accelerate)) << "nor moved the focus";
  }
}

// Escape during a wait cancels it, leaves the default Up arrow in place and plays check2 once;
// only a second Escape leaves for the options.
TEST_F(ControlsScreen, EscapeEndsTheWaitAndKeepsTheKeyAndTheScreen) {
  tap(SDLK_RETURN);
  ASSERT_TRUE(screen().Waiting());
  press(SDLK_ESCAPE);
  EXPECT_EQ(screen().Waiting(), std::nullopt);
  EXPECT_EQ(first().Keys(TControlAction::Accelerate), std::vector<std::uint16_t>{vk::Up});
  game.frames(5);
  EXPECT_EQ(form->CurrentScreen, gsControls) << "the Escape that ended the wait goes no further";
  EXPECT_EQ(form->Sound3D.PlayCount("check2"), 1);
  tap(SDLK_ESCAPE);
  EXPECT_EQ(form->CurrentScreen, gsOptions) << "a second Escape goes back";
}

TEST_F(ControlsScreen, AKeyUsedTwiceIsMarkedAndNamedUntilItIsMoved) {
  TControlsScreen& s = screen();
  // Seven Downs from the accelerator reach the ghost's key cell.
  tap(SDLK_DOWN, 7);
  ASSERT_EQ(focused(), s.KeyCell(TControlAction::Ghost));
  tap(SDLK_RETURN);
  // P is the pause key, so both cells get the red frame and the sentence names both actions, while
  // Leave stays unmarked.
  press(SDLK_p);
  EXPECT_TRUE(s.MarkedAsConflict(TControlAction::Ghost));
  EXPECT_TRUE(s.MarkedAsConflict(TControlAction::Pause));
  EXPECT_FALSE(s.MarkedAsConflict(TControlAction::Leave));
  EXPECT_EQ(s.KeyCell(TControlAction::Pause)->NormalFrame, 2) << "the cell's red frame";
  EXPECT_NE(lines().find("Used twice: P is Player 1's Pause and Player 1's Ghost on / off."),
            std::string::npos)
      << lines();
  // Rebinding the ghost to H clears both marks and the sentence.
  tap(SDLK_RETURN);
  press(SDLK_h);
  EXPECT_FALSE(s.MarkedAsConflict(TControlAction::Ghost));
  EXPECT_FALSE(s.MarkedAsConflict(TControlAction::Pause));
  EXPECT_EQ(lines().find("Used twice"), std::string::npos) << lines();
}

TEST_F(ControlsScreen, AKeyAnotherPlayerUsesIsMarkedOnBothPlayersPages) {
  TControlsScreen& s = screen();
  tap(SDLK_RETURN);
  // A is the second player's default steer left, so this is a clash across players.
  press(SDLK_a);  // the second player's left
  EXPECT_TRUE(s.MarkedAsConflict(TControlAction::Accelerate));
  EXPECT_NE(lines().find("A is Player 1's Accelerate and Player 2's Steer left."),
            std::string::npos)
      << lines();
  // Each page marks only its own player's cell: on player 2's page SteerLeft is marked and
  // Accelerate is not.
  form->MenuButtons[TControlsScreen::NextPlayer]->OnClick();
  EXPECT_EQ(s.Player(), 1);
  EXPECT_TRUE(s.MarkedAsConflict(TControlAction::SteerLeft));
  EXPECT_FALSE(s.MarkedAsConflict(TControlAction::Accelerate));
}

TEST_F(ControlsScreen, ThePlayersArrowsPageAllFourAndDefaultsBringBackTheShownOnesOwn) {
  TControlsScreen& s = screen();
  TOmegaButton* next = form->MenuButtons[TControlsScreen::NextPlayer];
  TOmegaButton* previous = form->MenuButtons[TControlsScreen::PreviousPlayer];
  // Player indices run 0 to 3 and wrap both ways: previous from 0 gives 3, and next from 3 gives
  // 0.
  previous->OnClick();
  EXPECT_EQ(s.Player(), 3) << "round to the fourth";
  next->OnClick();
  EXPECT_EQ(s.Player(), 0);
  next->OnClick();
  ASSERT_EQ(s.Player(), 1);
  // The second player's brake on X, the first player's accelerator on Q.
  s.KeyCell(TControlAction::Brake)->OnClick();
  press(SDLK_x);
  previous->OnClick();
  s.KeyCell(TControlAction::Accelerate)->OnClick();
  press(SDLK_q);
  // Back on player 2's page, so that Defaults acts on that player.
  next->OnClick();
  EXPECT_EQ(form->PlayerControls[1].Keys(TControlAction::Brake), std::vector<std::uint16_t>{'X'});
  // Defaults restores only the player shown, index 1 here, to defaultControls(1), and player 1's Q
  // stays.
  form->MenuButtons[TControlsScreen::Defaults]->OnClick();
  EXPECT_EQ(form->PlayerControls[1], defaultControls(1));
  EXPECT_EQ(first().Keys(TControlAction::Accelerate), std::vector<std::uint16_t>{'Q'})
      << "another player's are left alone";
  EXPECT_NE(lines().find("Player 2's keys and pad buttons are the game's own again."),
            std::string::npos)
      << lines();
}

// Leaving with nothing changed writes no file; after one key is rebound, Back writes a file that
// reads back without problems to the game's bindings.
TEST_F(ControlsScreen, LeavingWritesTheFileOnlyWhenABindingChanged) {
  const std::filesystem::path file = game.folder() / ControlsFileName;
  tap(SDLK_ESCAPE);
  ASSERT_EQ(form->CurrentScreen, gsOptions);
  EXPECT_FALSE(std::filesystem::exists(file));
  form->MenuButtons[TOptionsScreen::Controls]->OnClick();
  ASSERT_EQ(form->CurrentScreen, gsControls);
  // Frames again for the slide before the first key is taken.
  game.frames(40);
  tap(SDLK_RETURN);
  press(SDLK_w);
  form->MenuButtons[TControlsScreen::Back]->OnClick();
  EXPECT_EQ(form->CurrentScreen, gsOptions);
  const TControlsRead read = parseControlsFile(platform::readTextFile(file).value_or(""));
  EXPECT_TRUE(read.Problems.empty());
  EXPECT_EQ(read.Players, form->PlayerControls);
}

// A pad alone: its A chooses a cell, its next press becomes the binding and
// works nothing else, and Back ends the wait.
TEST_F(ControlsScreen, APadButtonIsChosenWithThePadAlone) {
  VirtualPad pad;
  // Events are pumped once after the pad is made, so the game knows it before the first press.
  game.pumpEvents();
  TControlsScreen& s = screen();
  // Press and release in frames of their own, as press does for the keyboard.
  const auto tapPad = [&](SDL_GameControllerButton button) {
    pad.press(button);
    game.frame();
    pad.release(button);
    game.frame();
  };
  tapPad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  ASSERT_EQ(focused(), s.PadCell(TControlAction::Accelerate));
  tapPad(SDL_CONTROLLER_BUTTON_A);
  // true in TWait marks a wait for a pad button.
  ASSERT_EQ(s.Waiting(), (TControlsScreen::TWait{TControlAction::Accelerate, true}));
  EXPECT_NE(lines().find("Press the pad button for Player 1's Accelerate."), std::string::npos)
      << lines();
  tapPad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(s.Waiting(), std::nullopt);
  // DpadDown now maps to the accelerator in the pad table, and it was neither read as a Down key
  // nor used to move the focus.
  EXPECT_EQ(first().PadActions[Pads::DpadDown],
            static_cast<std::uint8_t>(TControlAction::Accelerate));
  EXPECT_EQ(focused(), s.PadCell(TControlAction::Accelerate)) << "the D-pad moved nothing";
  EXPECT_EQ(form->KeysDown[vk::Down], false);

  tapPad(SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(s.Waiting());
  tapPad(SDL_CONTROLLER_BUTTON_BACK);
  EXPECT_EQ(s.Waiting(), std::nullopt);
  EXPECT_EQ(form->CurrentScreen, gsControls);
  // Back cancelled the second wait, so the accelerator keeps the parts it had, DpadDown among
  // them.
  const std::vector<TPadPart> accelerate{Pads::DpadUp, Pads::DpadDown, Pads::StickUp,
                                         Pads::RightTrigger, Pads::ButtonA};
  EXPECT_EQ(first().PadParts(TControlAction::Accelerate), accelerate);

  // While a key is awaited, the pad's buttons are no keys, and B ends the wait.
  tapPad(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  tapPad(SDL_CONTROLLER_BUTTON_A);
  // From the key cell the wait is for a key; the pad's Y then binds nothing, and B cancels.
  ASSERT_EQ(s.Waiting(), (TControlsScreen::TWait{TControlAction::Accelerate, false}));
  tapPad(SDL_CONTROLLER_BUTTON_Y);
  EXPECT_TRUE(s.Waiting()) << "Y stands for R in the menus, which is no key of the keyboard";
  tapPad(SDL_CONTROLLER_BUTTON_B);
  EXPECT_EQ(s.Waiting(), std::nullopt);
  // The key is still the default Up arrow.
  EXPECT_EQ(first().Keys(TControlAction::Accelerate), std::vector<std::uint16_t>{vk::Up});
  EXPECT_EQ(form->CurrentScreen, gsControls);
}

TEST_F(ControlsScreen, EscapeEndsTheWaitForAPadButtonAndThePadWorksTheMenuAgain) {
  VirtualPad pad;
  game.pumpEvents();
  screen().PadCell(TControlAction::Pause)->OnClick();
  // Choosing a pad cell makes the pads capture presses. Escape from the keyboard ends both the
  // wait and the capture, so the pad's Start acts as P in the menus again and the pause binding is
  // still Start alone.
  ASSERT_TRUE(game.application().Pads().capturing());
  press(SDLK_ESCAPE);
  EXPECT_EQ(screen().Waiting(), std::nullopt);
  EXPECT_FALSE(game.application().Pads().capturing());
  pad.press(SDL_CONTROLLER_BUTTON_START);
  game.frame();
  EXPECT_TRUE(form->KeysDown[vk::KeyP]) << "Start is P in the menus again";
  EXPECT_EQ(first().PadParts(TControlAction::Pause), std::vector<TPadPart>{Pads::StartButton});
}

// ---------------------------------------------------------------------------
// The way from the options and back.

TEST(ControlsFromOptions, TheOptionsSendTheKeysToTheControlsAndKeepWhatWasChosen) {
  HeadlessGame game;
  TForm1& form = game.openScreen(gsOptions);
  game.frames(40);
  // The music switch is flipped and a name typed before the trip, to show that both survive the
  // controls screen and only Cancel undoes the switch.
  const bool musicOn = form.MusicOn;
  form.MenuButtons[TOptionsScreen::Music]->OnClick();
  form.NameEdit->Text = "typed";
  // Up from the first switch reaches the Controls button above it.
  game.tapKey(SDLK_UP);
  game.frame();
  ASSERT_EQ(form.GuiPage->Focused(), form.MenuButtons[TOptionsScreen::Controls])
      << "above the first switch";
  game.tapKey(SDLK_RETURN);
  game.frame();
  ASSERT_EQ(form.CurrentScreen, gsControls);
  game.frames(40);
  game.tapKey(SDLK_ESCAPE);
  game.frame();
  ASSERT_EQ(form.CurrentScreen, gsOptions);
  EXPECT_EQ(form.GuiPage->Focused(), form.MenuButtons[TOptionsScreen::Controls]);
  EXPECT_EQ(form.NameEdit->Text, "typed") << "the text typed before is still there";
  EXPECT_NE(form.MusicOn, musicOn);
  form.MenuButtons[TOptionsScreen::Cancel]->OnClick();
  EXPECT_EQ(form.MusicOn, musicOn) << "Cancel goes back to before the trip";
}

// ---------------------------------------------------------------------------
// The bindings in a race: the pads are their players'.

namespace {

// Builds a race on the rectangle track, applies any binding changes before the race screen is
// entered, makes two virtual pads and lets 251 frames pass before the steps run. The result is the
// first player's car speed afterwards.
double speedAfter(const std::function<void(HeadlessGame&, VirtualPad&, VirtualPad&)>& steps,
                  const std::function<void(TForm1&)>& prepare = {}) {
  testing_support::RaceGame race(testing_support::rectangleTrack());
  if (prepare)
    prepare(race.form);
  race.form.EnterScreen(gsRace);
  VirtualPad firstPad;
  VirtualPad secondPad;
  race.game.frames(251);
  steps(race.game, firstPad, secondPad);
  return race.form.Race.PlayerCar->Speed;
}

}  // namespace

TEST(ControlsInARace, OnlyTheFirstPlayersPadDrivesAndItFollowsItsBindings) {
  // Gives a step that holds the pad's right trigger fully down, 32767 being SDL's largest axis
  // value, for 90 frames. The pad is captured by reference, so the step must run while the pad
  // still lives.
  const auto trigger = [](VirtualPad& pad) {
    return [&pad](HeadlessGame& game) {
      pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
      game.frames(90);
    };
  };
  EXPECT_GT(speedAfter([&](HeadlessGame& g, VirtualPad& a, VirtualPad&) { trigger(a)(g); }), 0.5);
  EXPECT_EQ(speedAfter([&](HeadlessGame& g, VirtualPad&, VirtualPad& b) { trigger(b)(g); }), 0.0)
      << "the second pad is the second player's";
  // Bound to the brake, the held trigger drives the car backwards, below -0.1.
  EXPECT_LT(speedAfter([&](HeadlessGame& g, VirtualPad& a, VirtualPad&) { trigger(a)(g); },
                       [](TForm1& form) {
                         form.PlayerControls[0].BindPadPart(TControlAction::Brake,
                                                            Pads::RightTrigger);
                       }),
            -0.1)
      << "the right trigger bound to the brake reverses the car";
  EXPECT_GT(speedAfter(
                [](HeadlessGame& g, VirtualPad& a, VirtualPad&) {
                  a.press(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
                  g.frames(90);
                },
                [](TForm1& form) {
                  // The accelerator gets the key W, and LB is added to its pad parts; holding LB
                  // moves the car past 0.5.
                  form.PlayerControls[0].BindKey(TControlAction::Accelerate, 'W');
                  form.PlayerControls[0].BindPadPart(TControlAction::Accelerate,
                                                     Pads::LeftShoulder);
                }),
            0.5)
      << "the pad follows the accelerator to its new key";
}

// ---------------------------------------------------------------------------
// The help pages name the first player's own keys where they are not the
// game's.

TEST(ControlsInTheHelp, APageNamesThePlayersOwnKeysWhereTheyDiffer) {
  HeadlessGame game;
  TForm1& form = game.openScreen(gsHelp);
  THelpScreen& help = form.ScreenObject<THelpScreen>(gsHelp);
  for (int page = 1; page <= 3; ++page) {
    // With the default bindings, none of the three help pages lists keys of the player's own.
    EXPECT_TRUE(help.OwnKeys().empty()) << "the game's keys, as the page shows them: " << page;
    help.NextPage();
  }
  // The screen is left before the bindings change and entered again after, so the pages are built
  // from the new ones.
  form.LeaveScreen(gsHelp);
  // These are player 1's race controls; player 2's brake after them must not reach the help.
  form.Controls.BindKey(TControlAction::Accelerate, 'W');
  form.Controls.BindKey(TControlAction::SteerRight, 'D');
  form.Controls.BindKey(TControlAction::Ghost, 'H');
  form.PlayerControls[1].BindKey(TControlAction::Brake, 'Q');
  form.EnterScreen(gsHelp);
  game.frames(40);
  // Page 1 gives the accelerator's W and the steering entry, page 2 has nothing changed, and page
  // 3 gives the ghost's H.
  const std::vector<THelpScreen::TOwnKeys> first{{80, "W"}, {122, "Left arrow, D"}};
  EXPECT_EQ(help.OwnKeys(), first) << "the second player's keys are not the help's";
  help.NextPage();
  EXPECT_TRUE(help.OwnKeys().empty());
  help.NextPage();
  EXPECT_EQ(help.OwnKeys(), (std::vector<THelpScreen::TOwnKeys>{{153, "H"}}));
}

// The last page names every player's keys, as bound, and the pad that is
// each player's when four race.
TEST(ControlsInTheHelp, TheLastPageNamesEveryPlayersKeysAndPad) {
  HeadlessGame game;
  TForm1& form = game.openScreen(gsHelp);
  THelpScreen& help = form.ScreenObject<THelpScreen>(gsHelp);
  // PlayersKeys gives one summary per player, four in all.
  const std::vector<std::string> defaults = help.PlayersKeys();
  ASSERT_EQ(defaults.size(), 4u);
  // With the defaults, each player's keys are summed up in words and followed by that player's
  // pad; players 3 and 4 have no keys.
  EXPECT_EQ(defaults[0], "Player 1: arrow keys, " + keyName(vk::Space) + ", " +
                             keyName(vk::Control) + "; pad 1");
  EXPECT_EQ(defaults[1], "Player 2: W A S D, " + keyName(vk::LeftShift) + ", " +
                             keyName(vk::LeftControl) + "; pad 4");
  EXPECT_EQ(defaults[2], "Player 3: pad 2");
  EXPECT_EQ(defaults[3], "Player 4: pad 3");
  // A driving key moved: the keys are named one by one.
  form.PlayerControls[1].BindKey(TControlAction::Accelerate, 'I');
  // Once a driving key is moved the set is no longer summed up and each key is named in turn;
  // rfind at position 0 checks only the start of the text.
  EXPECT_EQ(help.PlayersKeys()[1].rfind("Player 2: I, S, A, D, ", 0), 0u) << help.PlayersKeys()[1];
  form.PlayerControls[2].BindKey(TControlAction::Accelerate, 'I');
  // A player without keys who gains one has just that key named before the pad.
  EXPECT_EQ(help.PlayersKeys()[2], "Player 3: I; pad 2");
}

}  // namespace controls_screen_test
