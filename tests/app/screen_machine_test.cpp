/*
 * Drives the form's screen machine through a headless game by calling EnterScreen, FrameScreen,
 * LeaveScreen and SwitchScreen directly with screen ids. After each call it checks the engine's
 * sprite list, the GUI pages, the menu buttons and the count of presented frames. Most tests start
 * the game on the logo and call LeaveScreen(gsLogo) first, because leaving the logo builds the
 * menu decorations that the later sprite counts are measured against. The last tests check the
 * KeysDown and KeysReleased tables: a key counts as released only on key-up, and an enter routine
 * clears releases made before it.
 */
#include <gtest/gtest.h>

#include "app/menu_sprites.h"
#include "app/screen_help.h"
#include "app/screen_logo.h"
#include "support/headless_game.h"

using testing_support::HeadlessGame;

namespace {

// The engine's sprites by name, in list order.
std::string spriteNames(TForm1& form) {
  // Names are joined with commas, so an unnamed sprite leaves an empty field; this is why the
  // expected list after the logo begins with a comma.
  std::string names;
  for (int i = 0; i < form.OmegaSprite1.Count(); ++i) {
    if (i > 0)
      names += ",";
    names += form.OmegaSprite1.Items(i)->Name;
  }
  return names;
}

// Sixteen ids, while NamesScreen accepts seventeen in 0..255, so this list is not every named id.
constexpr TGameScreen kAllScreens[] = {gsExitRace,    gsEnterName,    gsLogo,     gsMainMenu,
                                       gsHelp,        gsOptions,      gsExitGame, gsRace,
                                       gsChooseTrack, gsChooseCar,    gsRaceOver, gsChangePlayer,
                                       gsNewPlayer,   gsDeletePlayer, gsPause,    gsControls};

}  // namespace

TEST(ScreenMachine, IdsThatNameNoScreenDoNothing) {
  HeadlessGame game;
  game.start();
  TForm1& form = game.form();
  game.frames(40);
  // Escape is marked released so the test can see that no enter routine for an unnamed id clears
  // it, as entering a real screen does.
  form.KeysReleased[27] = true;
  const std::string sprites = spriteNames(form);
  int named = 0;
  // Each id from 0 to 255 is tried. Named ids are only counted; the rest go through enter, frame
  // and leave, which must leave the current screen, the logo's 40 frames, the sprite list and the
  // presented count unchanged.
  for (int id = 0; id < 256; ++id) {
    const auto screen = static_cast<TGameScreen>(id);
    if (NamesScreen(screen)) {
      ++named;
      continue;
    }
    form.EnterScreen(screen);
    form.FrameScreen(screen);
    form.LeaveScreen(screen);
  }
  EXPECT_EQ(named, 17);
  EXPECT_EQ(form.CurrentScreen, gsLogo);
  EXPECT_EQ(form.ScreenObject<TLogoScreen>(gsLogo).Frames(), 40);
  EXPECT_TRUE(form.KeysReleased[27]);
  EXPECT_EQ(spriteNames(form), sprites);
  EXPECT_EQ(form.OmegaScreen1.PresentedFrames(), 40u);
}

TEST(ScreenMachine, EveryScreenIdIsEnteredAndDrawn) {
  for (TGameScreen id : kAllScreens) {
    // The race needs a track; its own tests enter it.
    if (id == gsRace)
      continue;
    HeadlessGame game;
    game.start();
    TForm1& form = game.form();
    // The logo is left first so that every id is entered from the same state, with the menu
    // decorations built.
    form.LeaveScreen(gsLogo);
    const auto presented = form.OmegaScreen1.PresentedFrames();
    form.EnterScreen(id);
    EXPECT_EQ(form.CurrentScreen, id) << static_cast<int>(id);
    form.FrameScreen(id);
    // FrameScreen presents exactly one frame for every screen tried here.
    EXPECT_EQ(form.OmegaScreen1.PresentedFrames(), presented + 1) << static_cast<int>(id);
  }
}

TEST(ScreenMachine, LeavingTheLogoFreesItAndCreatesTheMenuDecorations) {
  HeadlessGame game;
  game.start();
  TForm1& form = game.form();
  EXPECT_EQ(spriteNames(form), "logo,cursor");
  form.LeaveScreen(gsLogo);
  EXPECT_EQ(form.ScreenObject<TLogoScreen>(gsLogo).Picture(), nullptr);
  // The unnamed sprite comes first, then six planets and three lights; the cursor stays last.
  EXPECT_EQ(spriteNames(form),
            ",planet,planet,planet,planet,planet,planet,light,light,light,cursor");
  ASSERT_NE(form.RunningString, nullptr);
  for (TLight* light : form.MenuLights)
    EXPECT_NE(light, nullptr);
  for (TMenuPlanet* planet : form.MenuPlanets)
    EXPECT_NE(planet, nullptr);
}

// The screens that are objects keep what they build and free it as they go:
// their panels and lines, their page with its buttons and edit box.
TEST(ScreenMachine, AScreenObjectFreesWhatItBuiltAsItGoes) {
  struct Case {
    TGameScreen id;
    int sprites;  // what the screen adds to the engine
  };
  // Each count is the number of sprites the screen adds; leaving must bring the count back to
  // before.
  const Case cases[] = {{gsHelp, 1},         {gsOptions, 1},      {gsExitGame, 1},
                        {gsEnterName, 1},    {gsChangePlayer, 2}, {gsNewPlayer, 1},
                        {gsDeletePlayer, 1}, {gsChooseTrack, 2},  {gsChooseCar, 6},
                        {gsControls, 1}};
  for (const Case& c : cases) {
    HeadlessGame game;
    game.start();
    TForm1& form = game.form();
    form.LeaveScreen(gsLogo);
    form.EnterScreen(gsMainMenu);
    const int before = form.OmegaSprite1.Count();
    // SwitchScreen is called from the main menu, the way the menu opens these screens.
    form.SwitchScreen(gsMainMenu, c.id);
    EXPECT_EQ(form.CurrentScreen, c.id);
    EXPECT_EQ(form.OmegaSprite1.Count(), before + c.sprites) << static_cast<int>(c.id);
    EXPECT_NE(form.GuiPage, nullptr) << static_cast<int>(c.id);
    form.LeaveScreen(c.id);
    EXPECT_EQ(form.OmegaSprite1.Count(), before) << static_cast<int>(c.id);
    // Leaving frees the page, its buttons and the name box, and leaves no GUI page behind.
    EXPECT_EQ(form.OmegaGUI1.PageCount(), 0) << static_cast<int>(c.id);
    EXPECT_EQ(form.GuiPage, nullptr);
    EXPECT_EQ(form.MenuButtons[0], nullptr);
    EXPECT_EQ(form.NameEdit, nullptr);
  }
}

TEST(ScreenMachine, TheHelpScreenKeepsItsPanelWhileItIsUp) {
  HeadlessGame game;
  game.start();
  TForm1& form = game.form();
  form.LeaveScreen(gsLogo);
  form.EnterScreen(gsMainMenu);
  form.SwitchScreen(gsMainMenu, gsHelp);
  const THelpScreen& help = form.ScreenObject<THelpScreen>(gsHelp);
  ASSERT_NE(help.Panel(), nullptr);
  form.LeaveScreen(gsHelp);
  EXPECT_EQ(help.Panel(), nullptr);
}

// Leaving the main menu frees whatever page is up, with its buttons.
TEST(ScreenMachine, LeavingTheMainMenuFreesThePage) {
  HeadlessGame game;
  game.start();
  TForm1& form = game.form();
  form.LeaveScreen(gsLogo);
  const int before = form.OmegaSprite1.Count();
  // A page with one button is made by hand; LeaveScreen(gsMainMenu) must free it whoever built it.
  form.GuiPage = form.OmegaGUI1.AddPage("GUI2");
  form.MenuButtons[0] = form.GuiPage->AddButton();
  form.LeaveScreen(gsMainMenu);
  EXPECT_EQ(form.OmegaSprite1.Count(), before);
  EXPECT_EQ(form.OmegaGUI1.PageCount(), 0);
  EXPECT_EQ(form.GuiPage, nullptr);
  EXPECT_EQ(form.MenuButtons[0], nullptr);
}

TEST(ScreenMachine, LeavingTheRaceFreesEverySpriteButTheCursor) {
  HeadlessGame game;
  game.start();
  TForm1& form = game.form();
  form.LeaveScreen(gsLogo);
  // Not kept anywhere here; leaving the race must remove it along with the running string, leaving
  // only the cursor.
  new TMenuScreen(&form.OmegaSprite1, form.OmegaImageList1, 0, 0, 20, "logo", "road", 255, true);
  form.LeaveScreen(gsRace);
  EXPECT_EQ(spriteNames(form), "cursor");
  EXPECT_EQ(form.RunningString, nullptr);
}

TEST(KeyTables, KeysAreSeenWhenReleased) {
  HeadlessGame game;
  game.start();
  TForm1& form = game.form();
  game.keyDown(SDLK_UP);
  game.pumpEvents();
  // Key-down sets only KeysDown; 38 is the Up key's slot in the table.
  EXPECT_TRUE(form.KeysDown[38]);
  EXPECT_FALSE(form.KeysReleased[38]);
  game.keyDown(SDLK_UP, true);  // a key repeat is not a new press
  game.keyUp(SDLK_UP);
  game.pumpEvents();
  EXPECT_FALSE(form.KeysDown[38]);
  EXPECT_TRUE(form.KeysReleased[38]);
}

TEST(KeyTables, AReleaseBeforeAnEnterRoutineIsLostAndAKeyHeldAcrossItIsSeen) {
  HeadlessGame game;
  game.start();
  TForm1& form = game.form();
  form.LeaveScreen(gsLogo);
  game.tapKey(SDLK_ESCAPE);
  game.keyDown(SDLK_RETURN);
  game.pumpEvents();
  // Entering the main menu clears the release of Escape made before it, but it keeps Enter, which
  // is still down.
  form.EnterScreen(gsMainMenu);
  EXPECT_FALSE(form.KeysReleased[27]) << "released before the screen was entered";
  EXPECT_TRUE(form.KeysDown[13]);
  game.keyUp(SDLK_RETURN);
  game.pumpEvents();
  EXPECT_TRUE(form.KeysReleased[13]) << "held across the enter routine";
}

TEST(KeyTables, CodesAboveTheTableAreIgnored) {
  HeadlessGame game;
  game.start();
  TForm1& form = game.form();
  const auto down = form.KeysDown;
  const auto released = form.KeysReleased;
  // The table holds the keyboard's codes and the pads' own keys after them.
  const auto past = static_cast<std::uint16_t>(form.KeysDown.size());
  // past is the first code beyond the table and past + 44 lies further out; neither call may write
  // to either table.
  form.FormKeyDown(past);
  form.FormKeyUp(static_cast<std::uint16_t>(past + 44));
  EXPECT_EQ(form.KeysDown, down);
  EXPECT_EQ(form.KeysReleased, released);
}
