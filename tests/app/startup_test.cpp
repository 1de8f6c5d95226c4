/*
 * These tests drive a HeadlessGame through the form's FormCreate, FormShow and frames. They check
 * the window's first showing, the logo's fade and its fixed length, and the screen that follows
 * the logo. They also check first-start defaults, where the cursor starts, fatal errors for
 * missing or damaged picture files, silent running without sounds, and the volumes read at
 * start-up. Settings are written into the game's folder before start, so FormCreate reads them.
 * Some tests call FormCreate and FormShow themselves, to catch what creation throws or to change a
 * field between the two calls.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <utility>

#include "app/menu_sprites.h"
#include "app/screen_enter_name.h"
#include "app/screen_logo.h"
#include "platform/files.h"
#include "players/save_files.h"
#include "support/headless_game.h"

using testing_support::HeadlessGame;

namespace {

// Mean brightness of the logo's area (200, 180, 400 x 240).
double logoBrightness(TForm1& form) {
  const auto pixels = form.OmegaScreen1.ReadPixels();
  double sum = 0;
  int count = 0;
  // Takes every fourth pixel in each direction over rows 180 to 419 and columns 200 to 599, 60 x
  // 100 = 6000 samples; the index assumes a frame 800 pixels wide.
  for (int y = 180; y < 420; y += 4) {
    for (int x = 200; x < 600; x += 4) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y * 800 + x)];
      // Adds the three low bytes of the packed pixel, so a white pixel scores 765 and the mean
      // lies between 0 and 765.
      sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
      ++count;
    }
  }
  return sum / count;
}

// What the window was when it first showed: SDL tells its event watchers at
// once, before the event waits in the queue.
struct FirstShowing {
  bool shown = false;
  bool fullScreen = false;
  std::uint64_t framesBefore = 0;
};

// Registered as an SDL event watch, it records only the first SHOWN window event and whether that
// window had the desktop full-screen flag at that moment.
int noteFirstShowing(void* data, SDL_Event* event) {
  auto* showing = static_cast<FirstShowing*>(data);
  if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_SHOWN &&
      !showing->shown) {
    showing->shown = true;
    SDL_Window* window = SDL_GetWindowFromID(event->window.windowID);
    showing->fullScreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  }
  return 1;
}

}  // namespace

TEST(Startup, TheWindowShowsBlackBeforeTheRestOfTheStartUpAndFullScreenForAFullScreenPlayer) {
  // Runs once windowed and once full screen, each time with a fresh game and a settings file of
  // one profile, so the full-screen choice is read from the file.
  for (const bool fullScreen : {false, true}) {
    testing_support::GameSetup setup;
    setup.windowed = true;
    HeadlessGame game(setup);
    TSettingsFile settings;
    settings.FullScreenChoice = fullScreen;
    settings.ProfileCount = 1;
    settings.Profiles[0].Name = "Racer";
    settings.PlayerName = "Racer";
    platform::writeFileAtomically(game.folder() / std::string(SettingsFileName),
                                  settingsFileText(settings));
    FirstShowing showing;
    // The watch is added only around FormCreate, so it sees a showing that happens during
    // creation; it is removed before `showing` goes out of scope.
    SDL_AddEventWatch(noteFirstShowing, &showing);
    game.form().FormCreate();
    SDL_DelEventWatch(noteFirstShowing, &showing);
    TForm1& form = game.form();
    EXPECT_TRUE(showing.shown) << "the window is up before the form is shown";
    EXPECT_EQ(showing.fullScreen, fullScreen) << "full screen from its first showing";
    EXPECT_EQ(form.OmegaScreen1.FullScreen(), fullScreen);
    EXPECT_EQ(form.FullScreenOn, fullScreen);
    // One black frame, drawn before the pictures were made.
    EXPECT_EQ(form.OmegaScreen1.PresentedFrames(), 1u);
    // Showing the form and running three frames must not change the screen mode chosen at
    // creation.
    game.form().FormShow();
    game.frames(3);
    EXPECT_EQ(form.OmegaScreen1.FullScreen(), fullScreen);
    game.finish();
  }
}

// Timeline of the fade: after 31 frames the alpha is still 0 and the logo area is black. After 120
// more frames the area is brighter than 5. After 150 more the alpha is 254 and the area is at
// least half again as bright as at the midway sample.
TEST(Startup, FirstStartShowsTheLogoFadingIn) {
  HeadlessGame game;
  game.start();
  TForm1& form = game.form();
  EXPECT_EQ(form.CurrentScreen, gsLogo);
  ASSERT_NE(form.ScreenObject<TLogoScreen>(gsLogo).Picture(), nullptr);
  EXPECT_EQ(form.ScreenObject<TLogoScreen>(gsLogo).Picture()->Name, "logo");
  // Start-up plays "begin" once and has the menu music playing while the logo shows.
  EXPECT_EQ(form.Sound3D.PlayCount("begin"), 1);
  EXPECT_TRUE(form.Sound3D.ModulePlaying("menumusic"));

  game.frames(31);
  EXPECT_EQ(form.ScreenObject<TLogoScreen>(gsLogo).Picture()->Alpha, 0);
  EXPECT_LT(logoBrightness(form), 1.0) << "before frame 31 the screen stays black";
  game.frames(120);
  const double halfWay = logoBrightness(form);
  EXPECT_GT(halfWay, 5.0);
  game.frames(150);
  EXPECT_EQ(form.ScreenObject<TLogoScreen>(gsLogo).Picture()->Alpha, 254);
  EXPECT_GT(logoBrightness(form), halfWay * 1.5);
}

// Escape, Return and Space are tapped every 50 frames, and none of them may shorten the logo.
// After 549 frames it still shows, and the 550th frame leaves it.
TEST(Startup, LogoLastsExactly550FramesWhateverKeysArePressed) {
  HeadlessGame game;
  game.start();
  TForm1& form = game.form();
  for (int frame = 0; frame < 549; ++frame) {
    if (frame % 50 == 0) {
      game.tapKey(SDLK_ESCAPE);
      game.tapKey(SDLK_RETURN);
      game.tapKey(SDLK_SPACE);
    }
    game.frame();
  }
  EXPECT_EQ(form.CurrentScreen, gsLogo);
  game.frame();
  // No player profile yet: the player is asked for a name.
  EXPECT_EQ(form.CurrentScreen, gsEnterName);
  EXPECT_EQ(form.ScreenObject<TLogoScreen>(gsLogo).Picture(), nullptr) << "the logo is freed";
  const TMenuScreen* panel = form.ScreenObject<TEnterNameScreen>(gsEnterName).Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Name, "scr_NAMEenter") << "the name panel shown";
  // The menu's decorations are created when the logo ends, not before.
  EXPECT_NE(form.RunningString, nullptr) << "the menu decorations exist";
}

// Setting ProfileCount after start is enough to reach the main menu, so the choice of next screen
// is made when the logo ends.
TEST(Startup, ALaterStartGoesFromTheLogoToTheMainMenu) {
  HeadlessGame game;
  game.start();
  game.form().ProfileCount = 1;
  game.frames(550);
  EXPECT_EQ(game.form().CurrentScreen, gsMainMenu);
}

// With no settings file, these are the values a new player starts with.
TEST(Startup, DefaultsOfAFirstStart) {
  HeadlessGame game;
  game.start();
  TForm1& form = game.form();
  EXPECT_EQ(form.UnlockedTracks, 3);
  EXPECT_EQ(form.UnlockedCars, 2);
  EXPECT_EQ(form.TargetScore, 300);
  EXPECT_EQ(form.Score, 0);
  EXPECT_TRUE(form.MusicOn);
  EXPECT_TRUE(form.SoundOn);
  EXPECT_FALSE(form.FullScreenOn);
  EXPECT_EQ(form.Tracks[0].FileName, "Data\\data2.prd");
  EXPECT_EQ(form.Cars[2].Name, "Volcano");
  ASSERT_NE(form.GameCursor, nullptr);
  EXPECT_EQ(form.GameCursor->Name, "cursor");
  EXPECT_EQ(form.GameCursor->Z(), 90000);
}

TEST(Startup, InAWindowTheCursorStartsInTheMiddleWhileThePointerIsElsewhere) {
  // A real window, on SDL's display-less driver, which never puts the pointer
  // over it: as when the game opens beside a pointer standing still.
  testing_support::GameSetup setup;
  setup.windowed = true;
  HeadlessGame game(setup);
  TForm1& form = game.form();
  game.start();
  ASSERT_FALSE(form.OmegaScreen1.Headless());
  // Checks both the drawn cursor sprite and the GUI's own mouse position, which must agree.
  const auto expectPointerAt = [&form](int x, int y) {
    EXPECT_EQ(form.GameCursor->X, static_cast<float>(x));
    EXPECT_EQ(form.GameCursor->Y, static_cast<float>(y));
    // The GUI clicks where the cursor is drawn.
    EXPECT_EQ(form.OmegaGUI1.MouseX(), x);
    EXPECT_EQ(form.OmegaGUI1.MouseY(), y);
  };
  // The centre of the 800 x 600 screen. The cursor stays there for two frames, because the pointer
  // never enters the window, and it follows the first real move.
  expectPointerAt(400, 300);
  game.frames(2);
  expectPointerAt(400, 300);
  game.mouseMove(123, 456);
  game.frame();
  expectPointerAt(123, 456);
}

// Without a window the cursor sits at negative coordinates, off the screen, until the first mouse
// move.
TEST(Startup, HeadlessThereIsNoPointerUntilTheMouseMoves) {
  HeadlessGame game;
  game.start();
  TForm1& form = game.form();
  game.frame();
  EXPECT_LT(form.GameCursor->X, 0.0f);
  EXPECT_LT(form.GameCursor->Y, 0.0f);
  game.mouseMove(250, 180);
  game.frame();
  EXPECT_EQ(form.GameCursor->X, 250.0f);
  EXPECT_EQ(form.GameCursor->Y, 180.0f);
}

TEST(Startup, MissingPictureFileIsAFatalErrorNamingTheFile) {
  // This setup gives FormCreate no menu picture file, so creation must throw a TFatalStartupError
  // whose message names "data1.oil" and says it is missing.
  HeadlessGame game(testing_support::GameSetup{12345, false});
  try {
    game.form().FormCreate();
    ADD_FAILURE() << "start-up went on without its pictures";
  } catch (const TFatalStartupError& error) {
    EXPECT_NE(std::string(error.what()).find("data1.oil"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("missing"), std::string::npos) << error.what();
  }
}

TEST(Startup, DamagedPictureFileIsAFatalErrorSayingWhatIsWrong) {
  HeadlessGame game(testing_support::GameSetup{12345, false});
  std::filesystem::create_directories(game.folder() / "Data");
  // A short file of arbitrary bytes takes the place of the menu pictures; the error must say
  // "damaged" instead of stopping silently.
  std::ofstream(game.folder() / "Data" / "data1.oil") << "VXIL\x01\x00\x00\x00garbage";
  try {
    game.form().FormCreate();
    ADD_FAILURE() << "start-up went on with damaged pictures";
  } catch (const TFatalStartupError& error) {
    EXPECT_NE(std::string(error.what()).find("damaged"), std::string::npos) << error.what();
  }
}

TEST(Startup, WithoutSoundFilesTheGameRunsSilently) {
  HeadlessGame game;
  // With the Sounds folder gone, the logo still runs and no message box is shown.
  std::filesystem::remove_all(game.folder() / "Sounds");
  game.start();
  game.frames(10);
  EXPECT_EQ(game.form().CurrentScreen, gsLogo);
  EXPECT_TRUE(game.application().Messages().Shown().empty());
}

// Music switched off between creation and showing: FormShow starts the module once, and it is
// stopped straight away.
TEST(Startup, MusicSwitchedOffIsStoppedAtOnce) {
  HeadlessGame game;
  TForm1& form = game.form();
  form.FormCreate();
  form.MusicOn = false;
  form.FormShow();
  EXPECT_EQ(form.Sound3D.ModuleStartCount("menumusic"), 1);
  EXPECT_FALSE(form.Sound3D.ModulePlaying("menumusic"));
  form.FormDestroy();
}

// The volumes kept in "Config.cfg" are the sound's from the start; without
// them (a first start, or a file from before they were kept) the mixer is
// given the full volumes it has always been given.
TEST(Startup, TheKeptVolumesAreHeardFromTheStart) {
  const struct {
    std::optional<std::pair<int, int>> kept;
    int music, effects;
    int mixerMusic, mixerEffects;
  } cases[] = {
      {std::nullopt, 10, 10, 128, 128},
      {std::pair{10, 10}, 10, 10, 128, 128},
      {std::pair{3, 0}, 3, 0, 38, 0},
      {std::pair{0, 7}, 0, 7, 0, 89},
  };
  for (const auto& c : cases) {
    // Only the music volume is traced, which is enough because it differs in every case.
    SCOPED_TRACE(c.music);
    HeadlessGame game;
    if (c.kept) {
      TSettingsFile settings;
      settings.MusicVolume = c.kept->first;
      settings.EffectsVolume = c.kept->second;
      platform::writeFileAtomically(game.folder() / std::string(SettingsFileName),
                                    settingsFileText(settings));
    }
    game.start();
    TForm1& form = game.form();
    EXPECT_TRUE(game.application().Messages().Shown().empty());
    EXPECT_EQ(form.MusicVolume, c.music);
    EXPECT_EQ(form.EffectsVolume, c.effects);
    EXPECT_EQ(form.Sound3D.MusicVolume(), c.music);
    EXPECT_EQ(form.Sound3D.EffectsVolume(), c.effects);
    EXPECT_TRUE(form.Sound3D.ModulePlaying("menumusic")) << "a volume is no switch";
    // The mixer volumes match volume x 128 / 10 rounded down: 3 gives 38.4, so 38, and 7 gives
    // 89.6, so 89.
    EXPECT_EQ(form.Sound3D.MixerMusicVolume(), c.mixerMusic);
    EXPECT_EQ(form.Sound3D.MixerEffectsVolume(), c.mixerEffects);
  }
}
