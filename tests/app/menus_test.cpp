/*
 * Drives the menu screens of a HeadlessGame by key taps, pointer events, direct OnClick calls and
 * counted frames, then checks the form's fields, the sounds Sound3D counted and the settings file.
 * Each key tap is followed by a frame, which is when the game sees it. Positions are read once
 * enough frames have passed for the slide-in to settle; 40 is used here. On the options screen the
 * buttons are reached by entry: 0 Apply, 1 the screen-mode switch, 2 music, 3 sound, 4 Cancel.
 * Cancel and Escape undo what was changed there, and Apply keeps it.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/menu_sprites.h"
#include "app/screen_exit_game.h"
#include "app/screen_help.h"
#include "app/screen_options.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/key_repeat.h"
#include "players/save_files.h"
#include "support/headless_game.h"

using testing_support::HeadlessGame;

TEST(MainMenu, ButtonsSlideUpAndSettleOnTheirTargets) {
  HeadlessGame game;
  TForm1& form = game.openScreen(gsMainMenu);
  TOmegaButton* options = form.MenuButtons[1];
  ASSERT_NE(options, nullptr);
  // Just opened, the button starts at 660 and rises from there.
  EXPECT_EQ(options->Top, 660);
  std::vector<int> tops;
  for (int frame = 0; frame < 20; ++frame) {
    game.frame();
    tops.push_back(options->Top);
  }
  // 660 down by 20 a frame: 320, then 300 for one frame, then back to 315.
  EXPECT_EQ(tops[16], 320);
  EXPECT_EQ(tops[17], 300);
  EXPECT_EQ(tops[18], 315);
  EXPECT_EQ(tops[19], 315);
  game.frames(30);
  // In entry order: START GAME, OPTIONS, HELP, entry 3, entry 4, then PLAYERS at 360. Read from
  // the top, the column goes 270, 315, 360, 405, 450, 495, each 45 pixels apart.
  const int targets[6] = {270, 315, 405, 450, 495, 360};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(form.MenuButtons[static_cast<std::size_t>(i)]->Top, targets[i]);
}

TEST(MainMenu, EscapeAsksBeforeQuitting) {
  HeadlessGame game;
  TForm1& form = game.openScreen(gsMainMenu);
  game.tapKey(SDLK_ESCAPE);
  game.frame();
  EXPECT_EQ(form.CurrentScreen, gsExitGame);
  // Both check2 and check1 play once.
  EXPECT_EQ(form.Sound3D.PlayCount("check2"), 1);
  EXPECT_EQ(form.Sound3D.PlayCount("check1"), 1);
  // 27 is Escape's code. Its release has been taken, so the exit screen that opens next does not
  // read the same Escape.
  EXPECT_FALSE(form.KeysReleased[27]);
}

TEST(MainMenu, ButtonsLeadToTheirScreens) {
  const std::pair<int, TGameScreen> cases[] = {{0, gsChooseTrack}, {1, gsOptions},
                                               {2, gsHelp},        {3, gsMainMenu},
                                               {4, gsExitGame},    {5, gsChangePlayer}};
  // A fresh game for each entry, as the clicks leave the menu for other screens; each click plays
  // check1 once.
  for (auto [entry, screen] : cases) {
    HeadlessGame game;
    TForm1& form = game.openScreen(gsMainMenu);
    form.MenuButtons[static_cast<std::size_t>(entry)]->OnClick();
    EXPECT_EQ(form.CurrentScreen, screen) << "button " << entry;
    EXPECT_EQ(form.Sound3D.PlayCount("check1"), 1) << "button " << entry;
  }
}

TEST(MainMenu, TheChangePlayerButtonClicksEvenWithSoundOff) {
  HeadlessGame game;
  TForm1& form = game.openScreen(gsMainMenu);
  form.SoundOn = false;
  // With sound off, START GAME's click is silent.
  form.MenuButtons[0]->OnClick();
  EXPECT_EQ(form.Sound3D.PlayCount("check1"), 0);
  // The click moved on to another screen, so the menu is entered again before PLAYERS is pressed.
  form.LeaveScreen(form.CurrentScreen);
  form.EnterScreen(gsMainMenu);
  form.MenuButtons[5]->OnClick();
  EXPECT_EQ(form.Sound3D.PlayCount("check1"), 1);
}

TEST(MainMenu, VisitOpensTheLinkFileAndStays) {
  HeadlessGame game;
  TForm1& form = game.openScreen(gsMainMenu);
  form.MenuButtons[3]->OnClick();
  // The link file is play.url in the game's folder; without it, Visit opens nothing.
  EXPECT_TRUE(form.Shell.Opened().empty()) << "no link file, nothing to open";
  // An internet-shortcut file with CRLF line ends; the value after URL= is what gets opened.
  std::ofstream(game.folder() / "play.url")
      << "[InternetShortcut]\r\nURL=http://localhost:8080/\r\n";
  form.MenuButtons[3]->OnClick();
  ASSERT_EQ(form.Shell.Opened().size(), 1u);
  EXPECT_EQ(form.Shell.Opened()[0], "http://localhost:8080/");
  EXPECT_EQ(form.CurrentScreen, gsMainMenu);
}

TEST(MainMenu, ALinkFileWithAnotherSchemeIsNotOpened) {
  HeadlessGame game;
  TForm1& form = game.openScreen(gsMainMenu);
  // A URL with the file scheme and plain LF line ends, which Visit leaves unopened.
  std::ofstream(game.folder() / "play.url") << "[InternetShortcut]\nURL=file:///etc/passwd\n";
  form.MenuButtons[3]->OnClick();
  EXPECT_TRUE(form.Shell.Opened().empty());
}

TEST(Help, PagesTurnWithinOneToFour) {
  HeadlessGame game;
  TForm1& form = game.openScreen(gsHelp);
  const THelpScreen& help = form.ScreenObject<THelpScreen>(gsHelp);
  ASSERT_NE(help.Panel(), nullptr);
  EXPECT_EQ(help.Page(), 1);
  // Entering Help plays up once. Entry 1 turns forward and entry 2 turns back.
  EXPECT_EQ(form.Sound3D.PlayCount("up"), 1);
  TOmegaButton* next = form.MenuButtons[1];
  TOmegaButton* previous = form.MenuButtons[2];
  // On page 1, back stays where it is.
  previous->OnClick();
  EXPECT_EQ(help.Page(), 1);
  next->OnClick();
  next->OnClick();
  next->OnClick();
  EXPECT_EQ(help.Page(), 4);
  next->OnClick();
  EXPECT_EQ(help.Page(), 4);
  // The panel's picture is scr_help followed by the page number.
  EXPECT_EQ(help.Panel()->Image()->Name(), "scr_help4");
  previous->OnClick();
  EXPECT_EQ(help.Page(), 3);
  EXPECT_EQ(help.Panel()->Image()->Name(), "scr_help3");
  // Six presses in all: one back, four forward, one back.
  EXPECT_EQ(form.Sound3D.PlayCount("check1"), 6) << "every press clicks, turning or not";
  game.frames(40);
  EXPECT_EQ(help.Panel()->Y, 280.0f);
  EXPECT_EQ(next->Top, 505);
  game.tapKey(SDLK_ESCAPE);
  game.frame();
  EXPECT_EQ(form.CurrentScreen, gsMainMenu);
}

TEST(ExitGame, TheSlideStopsTenPixelsShort) {
  HeadlessGame game;
  TForm1& form = game.openScreen(gsExitGame);
  game.frames(40);
  EXPECT_EQ(form.MenuButtons[0]->Left, 478);
  EXPECT_EQ(form.MenuButtons[1]->Left, 598);
  EXPECT_EQ(form.ScreenObject<TExitGameScreen>(gsExitGame).Panel()->X, 368.0f);
}

TEST(ExitGame, KeysAnswerTheQuestion) {
  {
    HeadlessGame game;
    TForm1& form = game.openScreen(gsExitGame);
    // Both keys are tapped before the same frame; that frame answers with Escape.
    game.tapKey(SDLK_ESCAPE);
    game.tapKey(SDLK_RETURN);
    game.frame();
    EXPECT_EQ(form.CurrentScreen, gsMainMenu) << "Escape is tested first";
    EXPECT_FALSE(form.Closing());
  }
  {
    HeadlessGame game;
    TForm1& form = game.openScreen(gsExitGame);
    // Return alone answers Yes, and the game closes.
    game.tapKey(SDLK_RETURN);
    game.frame();
    EXPECT_TRUE(form.Closing());
  }
}

class Options : public ::testing::Test {
 protected:
  void SetUp() override { form = &game.openScreen(gsOptions); }
  TOmegaButton* toggle(int entry) { return form->MenuButtons[static_cast<std::size_t>(entry)]; }
  HeadlessGame game;
  TForm1* form = nullptr;
};

TEST_F(Options, EverythingSlidesInFromTheRight) {
  game.frames(40);
  EXPECT_EQ(form->MenuButtons[0]->Left, 460);
  EXPECT_EQ(form->MenuButtons[4]->Left, 600);
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(toggle(i)->Left, 636);
  EXPECT_EQ(form->NameEdit->Left, 584);
  const TMenuScreen* panel = form->ScreenObject<TOptionsScreen>(gsOptions).Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->X, 370.0f);
}

TEST_F(Options, SoundTogglesClickOnlyWhenSwitchedOn) {
  // The click plays only when the switch turns sound on.
  toggle(3)->OnClick();
  EXPECT_FALSE(form->SoundOn);
  EXPECT_EQ(form->Sound3D.PlayCount("check1"), 0);
  toggle(3)->OnClick();
  EXPECT_TRUE(form->SoundOn);
  EXPECT_EQ(form->Sound3D.PlayCount("check1"), 1);
}

TEST_F(Options, MusicSwitchesAtOnceAndCancelLeavesItAsItWas) {
  // Counted beforehand, so the one restart below is measured on its own.
  const int starts = form->Sound3D.ModuleStartCount("menumusic");
  toggle(2)->OnClick();
  EXPECT_FALSE(form->Sound3D.ModulePlaying("menumusic"));
  toggle(2)->OnClick();
  EXPECT_TRUE(form->Sound3D.ModulePlaying("menumusic"));
  EXPECT_EQ(form->Sound3D.ModuleStartCount("menumusic"), starts + 1);
  form->MenuButtons[4]->OnClick();
  EXPECT_TRUE(form->MusicOn);
  EXPECT_TRUE(form->Sound3D.ModulePlaying("menumusic"));
  EXPECT_EQ(form->CurrentScreen, gsMainMenu);
}

TEST_F(Options, CancelRestoresTheSnapshot) {
  // The screen is left and entered again so that its snapshot holds music off and stopped, and the
  // text before.
  game.form().LeaveScreen(gsOptions);
  form->MusicOn = false;
  form->Sound3D.StopModule("menumusic");
  form->ExtraInfo = "before";
  form->EnterScreen(gsOptions);
  toggle(3)->OnClick();  // sound off
  toggle(2)->OnClick();  // music on
  toggle(1)->OnClick();  // full screen chosen
  EXPECT_TRUE(form->Sound3D.ModulePlaying("menumusic"));
  // The text box changes too, and Escape must undo that as well.
  form->NameEdit->Text = "after";
  game.tapKey(SDLK_ESCAPE);
  game.frame();
  EXPECT_TRUE(form->SoundOn);
  EXPECT_FALSE(form->MusicOn);
  EXPECT_FALSE(form->Sound3D.ModulePlaying("menumusic"));
  EXPECT_FALSE(form->FullScreenChoice);
  EXPECT_FALSE(form->FullScreenOn);
  EXPECT_EQ(form->ExtraInfo, "before");
  EXPECT_EQ(form->CurrentScreen, gsMainMenu);
  EXPECT_EQ(form->Sound3D.PlayCount("check2"), 0) << "sound was still off when Escape came";
}

TEST_F(Options, ApplyKeepsTheTextAndSwitchesTheScreenMode) {
  // Choosing full screen alone does not change the mode.
  toggle(1)->OnClick();
  EXPECT_FALSE(form->OmegaScreen1.FullScreen()) << "the mode waits for Apply";
  form->NameEdit->Text = "hello";
  form->MenuButtons[0]->OnClick();
  EXPECT_TRUE(form->OmegaScreen1.FullScreen());
  EXPECT_TRUE(form->FullScreenOn);
  EXPECT_EQ(form->ExtraInfo, "hello");
  EXPECT_EQ(form->CurrentScreen, gsMainMenu);
  // Leaving the screen drops the text box, so NameEdit is null.
  EXPECT_EQ(form->NameEdit, nullptr);
}

TEST_F(Options, TheTextBoxTakesTwelvePrintableCharactersOnceClicked) {
  game.frames(30);
  TOmegaEdit* edit = form->NameEdit;
  // Text typed before the box is clicked is dropped.
  game.typeText("ignored");
  game.frame();
  EXPECT_EQ(edit->Text, "") << "typing before a click goes nowhere";
  edit->OnClick();
  form->OmegaGUI1.SetFocus(edit);
  // Hello World! is twelve characters. The tab is not printable, and the X would be the
  // thirteenth, so neither goes in.
  game.typeText("Hello World!\tX");
  game.frame();
  EXPECT_EQ(edit->Text, "Hello World!");
  game.tapKey(SDLK_BACKSPACE);
  game.frame();
  EXPECT_EQ(edit->Text, "Hello World");
}

TEST_F(Options, BackspaceWorksBeforeTheBoxIsClickedAndStopsAtEmpty) {
  // Set directly, with no click, and backspace still deletes.
  form->NameEdit->Text = "ab";
  // Three taps on two characters: the third finds the box empty and does nothing.
  for (int i = 0; i < 3; ++i) {
    game.tapKey(SDLK_BACKSPACE);
    game.frame();
  }
  EXPECT_EQ(form->NameEdit->Text, "");
}

TEST_F(Options, TheCaretBlinksOnceTheBoxIsActive) {
  TOmegaEdit* edit = form->NameEdit;
  EXPECT_EQ(edit->CaretText, ".");
  form->EditActive = true;
  // EditActive and a zeroed CaretBlinkCount start the blink from a known point.
  form->CaretBlinkCount = 0;
  game.frame();
  EXPECT_EQ(edit->CaretText, "") << "hidden at once";
  game.frames(62);
  EXPECT_EQ(edit->CaretText, "");
  game.frame();
  EXPECT_EQ(edit->CaretText, "_") << "shown on the 64th frame";
  // Traced: hidden for frames 1 to 63, shown for 64 to 94, hidden again at 95.
  game.frames(30);
  EXPECT_EQ(edit->CaretText, "_") << "for 31 frames";
  game.frame();
  EXPECT_EQ(edit->CaretText, "");
}

// The volume sliders, in the rows of the music's and the effects' switches.
class OptionsVolumes : public Options {
 protected:
  void SetUp() override {
    Options::SetUp();
    // Waits out the slide-in so that the slider positions read below are the settled ones.
    game.frames(40);
  }
  const TOptionsScreen& screen() const { return form->ScreenObject<TOptionsScreen>(gsOptions); }
  TOmegaSlider& music() const { return *screen().MusicSlider(); }
  TOmegaSlider& effects() const { return *screen().EffectsSlider(); }
  const TOmegaControl* focused() const { return form->GuiPage->Focused(); }
  void tap(SDL_Keycode key, int times = 1) {
    for (int i = 0; i < times; ++i) {
      game.tapKey(key);
      game.frame();
    }
  }
  // The vertical middle, where the pointer events below are aimed.
  static int middle(const TOmegaSlider& slider) { return slider.Top + slider.Height / 2; }
};

TEST_F(OptionsVolumes, TheSlidersLieBetweenTheLabelsAndTheSwitches) {
  TOmegaSlider* sliders[2] = {screen().MusicSlider(), screen().EffectsSlider()};
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(sliders[i], nullptr);
    // Music + i is the music switch for i 0, and the entry after it, the sound switch, for i 1.
    const TOmegaButton& row = *toggle(TOptionsScreen::Music + i);
    EXPECT_LT(sliders[i]->Left + sliders[i]->Width, row.Left) << "left of the switch";
    EXPECT_GE(sliders[i]->Top, row.Top) << "in the switch's row";
    EXPECT_LE(sliders[i]->Top + sliders[i]->Height, row.Top + row.Height);
    // Both start full, at 10 of 10.
    EXPECT_EQ(sliders[i]->Value(), 10);
    EXPECT_EQ(sliders[i]->Maximum, 10);
  }
}

// Down reaches each slider before its switch; Left and Right step it, never
// leaving it, and the mixer follows at once.
TEST_F(OptionsVolumes, LeftAndRightStepTheFocusedSliderAndTheMixerFollows) {
  // From the screen-mode switch, where the screen opens, one Down reaches the music slider.
  tap(SDLK_DOWN);
  ASSERT_EQ(focused(), &music());
  const int clicks = form->Sound3D.PlayCount("check1");
  tap(SDLK_LEFT, 3);
  EXPECT_EQ(form->MusicVolume, 7);
  EXPECT_EQ(form->Sound3D.MusicVolume(), 7);
  // The mixer values fit level times 128 over 10, rounded down: 7 gives 89.6, so 89; 6 gives 76; 5
  // gives 64; 1 gives 12; 9 gives 115.
  EXPECT_EQ(form->Sound3D.MixerMusicVolume(), 89);
  EXPECT_EQ(form->Sound3D.MixerEffectsVolume(), 128) << "the effects stay";
  EXPECT_EQ(form->Sound3D.PlayCount("check1"), clicks) << "the music itself is heard";
  // From 7, five steps right stop at 10.
  tap(SDLK_RIGHT, 5);
  EXPECT_EQ(form->MusicVolume, 10) << "no further than full";
  EXPECT_EQ(focused(), &music()) << "Right at the end does not go on to the switch";
  // Twelve steps left from 10 stop at 0.
  tap(SDLK_LEFT, 12);
  EXPECT_EQ(form->MusicVolume, 0);
  EXPECT_EQ(form->Sound3D.MixerMusicVolume(), 0);

  tap(SDLK_DOWN);
  EXPECT_EQ(focused(), toggle(TOptionsScreen::Music));
  tap(SDLK_DOWN);
  ASSERT_EQ(focused(), &effects());
  const int before = form->Sound3D.PlayCount("check1");
  tap(SDLK_LEFT, 4);
  EXPECT_EQ(form->EffectsVolume, 6);
  EXPECT_EQ(form->Sound3D.MixerEffectsVolume(), 76);
  EXPECT_EQ(form->Sound3D.PlayCount("check1"), before + 4) << "an effect at every step";
  // From the effects slider, Down goes on to the sound switch, so each slider comes just before
  // its own switch.
  tap(SDLK_DOWN);
  EXPECT_EQ(focused(), toggle(TOptionsScreen::Sound));
}

// Held, the arrow steps the slider again and again, as it moves the focus.
TEST_F(OptionsVolumes, AHeldArrowKeepsSteppingTheSlider) {
  tap(SDLK_DOWN);
  game.keyDown(SDLK_LEFT);
  // The KeyRepeat constants are used as frame counts here: the first delay, then three intervals.
  // So the level moves more than one step, but not all the way down.
  game.frames(platform::KeyRepeat::FirstDelay + 3 * platform::KeyRepeat::Interval);
  game.keyUp(SDLK_LEFT);
  game.frames(2);
  EXPECT_LT(form->MusicVolume, 9);
  EXPECT_GT(form->MusicVolume, 0);
}

TEST_F(OptionsVolumes, ThePointerSetsASliderAndDragsItUntilLetGo) {
  TOmegaSlider& slider = music();
  const int y = middle(slider);
  // A click at the slider's left edge sets level 0.
  game.click(slider.Left, y);
  game.frame();
  EXPECT_EQ(form->MusicVolume, 0);
  EXPECT_EQ(form->Sound3D.MixerMusicVolume(), 0);
  EXPECT_EQ(focused(), &slider) << "the pointer took the focus";

  // Pressed on level 0's knob, then moved while held.
  game.mouseDown(slider.KnobCentre(0), y);
  game.frame();
  // KnobCentre(n) is the x of level n. Two pixels off a centre still picks n, and points past
  // either end hold the level at 10 or 0.
  const struct {
    int x, y;
    int level;
  } drags[] = {
      {slider.KnobCentre(6), y, 6},
      {slider.KnobCentre(3) + 2, y + 60, 3},  // off its row, still held
      {slider.Left + slider.Width + 150, y, 10},
      {slider.Left - 150, y - 80, 0},
      {slider.KnobCentre(8) - 2, y, 8},
  };
  for (const auto& d : drags) {
    game.mouseMove(d.x, d.y);
    game.frame();
    EXPECT_EQ(form->MusicVolume, d.level) << d.x << ", " << d.y;
    EXPECT_EQ(form->Sound3D.MusicVolume(), d.level);
    EXPECT_EQ(focused(), &slider) << "a drag keeps the focus";
  }
  game.mouseUp(slider.KnobCentre(8), y);
  game.frame();
  // After mouseUp, the move over level 2 does not set it.
  game.mouseMove(slider.KnobCentre(2), y);
  game.frame();
  EXPECT_EQ(form->MusicVolume, 8) << "let go, the pointer only passes";
  // The effects slider was never touched.
  EXPECT_EQ(form->EffectsVolume, 10);
}

// The effects' slider sounds an effect at each change, at the new volume, as
// sound effects are on; switched off, it stays silent.
TEST_F(OptionsVolumes, TheEffectsSliderSoundsAsItMovesWhileSoundIsOn) {
  TOmegaSlider& slider = effects();
  const int y = middle(slider);
  int clicks = form->Sound3D.PlayCount("check1");
  // Pressed on level 10's knob, which is the current level.
  game.mouseDown(slider.KnobCentre(10), y);
  game.frame();
  EXPECT_EQ(form->Sound3D.PlayCount("check1"), clicks) << "pressed on its level: no change";
  game.mouseMove(slider.KnobCentre(4), y);
  game.frame();
  game.mouseMove(slider.KnobCentre(5), y);
  game.frame();
  game.mouseUp(slider.KnobCentre(5), y);
  game.frame();
  // Two changes, to 4 and then 5, give two clicks, and 5 gives a mixer value of 64.
  EXPECT_EQ(form->Sound3D.PlayCount("check1"), clicks + 2);
  EXPECT_EQ(form->Sound3D.MixerEffectsVolume(), 64);

  toggle(TOptionsScreen::Sound)->OnClick();
  ASSERT_FALSE(form->SoundOn);
  clicks = form->Sound3D.PlayCount("check1");
  // With sound off, a click still sets the level.
  game.click(slider.KnobCentre(2), y);
  game.frame();
  EXPECT_EQ(form->EffectsVolume, 2);
  EXPECT_EQ(form->Sound3D.PlayCount("check1"), clicks) << "sound effects are off";
  EXPECT_FALSE(form->SoundOn) << "the slider leaves the switch as it is";
}

// A slider at 0 is silent, but the switch stays on and the music plays on,
// to be heard again as the slider comes back.
TEST_F(OptionsVolumes, ASliderAtZeroLeavesTheSwitchesAsTheyAre) {
  music().SetValue(0);
  effects().SetValue(0);
  EXPECT_TRUE(form->MusicOn);
  EXPECT_TRUE(form->SoundOn);
  EXPECT_TRUE(form->Sound3D.ModulePlaying("menumusic"));
  EXPECT_EQ(form->Sound3D.MixerMusicVolume(), 0);
  EXPECT_EQ(form->Sound3D.MixerEffectsVolume(), 0);
  music().SetValue(5);
  // 5 gives 64 on the mixer, and the module already playing is heard again.
  EXPECT_EQ(form->Sound3D.MixerMusicVolume(), 64);
  EXPECT_EQ(form->Sound3D.ModuleStartCount("menumusic"), 1) << "not started again";
}

// Cancel and Escape bring back the volumes the screen found, and the mixer's.
TEST_F(OptionsVolumes, CancelAndEscapeBringBackTheVolumesAsTheyWere) {
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "Cancel");
    // The screen is left and entered again with 4 and 9 applied, so these are the volumes it
    // found.
    form->LeaveScreen(form->CurrentScreen);
    form->MusicVolume = 4;
    form->EffectsVolume = 9;
    form->ApplyVolumes();
    form->EnterScreen(gsOptions);
    EXPECT_EQ(music().Value(), 4);
    EXPECT_EQ(effects().Value(), 9);
    music().SetValue(10);
    effects().SetValue(1);
    // The mixer follows SetValue at once, before any Apply: 1 gives 12.
    EXPECT_EQ(form->Sound3D.MixerEffectsVolume(), 12);
    if (escape) {
      tap(SDLK_ESCAPE);
    } else {
      form->MenuButtons[TOptionsScreen::Cancel]->OnClick();
    }
    ASSERT_EQ(form->CurrentScreen, gsMainMenu);
    EXPECT_EQ(form->MusicVolume, 4);
    EXPECT_EQ(form->EffectsVolume, 9);
    EXPECT_EQ(form->Sound3D.MusicVolume(), 4);
    EXPECT_EQ(form->Sound3D.EffectsVolume(), 9);
    // 9 gives 115 on the mixer.
    EXPECT_EQ(form->Sound3D.MixerEffectsVolume(), 115);
  }
}

// Apply keeps the volumes, and the settings file holds them.
TEST_F(OptionsVolumes, ApplyKeepsTheVolumesInTheSettingsFile) {
  music().SetValue(3);
  effects().SetValue(6);
  form->MenuButtons[TOptionsScreen::Apply]->OnClick();
  ASSERT_EQ(form->CurrentScreen, gsMainMenu);
  EXPECT_EQ(form->Sound3D.MusicVolume(), 3);
  EXPECT_EQ(form->Sound3D.EffectsVolume(), 6);
  // The settings file sits under the player's path. Read back, it parses without problems and
  // holds 3 and 6.
  const auto text = platform::readTextFile(form->PlayerPath(SettingsFileName));
  ASSERT_TRUE(text.has_value());
  const TSettingsRead read = parseSettingsFile(*text);
  EXPECT_TRUE(read.Problems.empty());
  EXPECT_EQ(read.Settings.MusicVolume, 3);
  EXPECT_EQ(read.Settings.EffectsVolume, 6);
}

// The difficulty's row, above the controls, for the current one of two
// players.
class OptionsDifficulty : public Options {
 protected:
  void SetUp() override {
    Options::SetUp();
    // The two profiles are added while the screen is closed, and ApplyCurrentProfile loads the
    // current one before the screen opens again. The test below expects the second, Bo, to be
    // current.
    form->LeaveScreen(gsOptions);
    ASSERT_TRUE(addProfile(form->Profiles, form->ProfileCount, form->CurrentProfile, "Ann"));
    ASSERT_TRUE(addProfile(form->Profiles, form->ProfileCount, form->CurrentProfile, "Bo"));
    form->ApplyCurrentProfile();
    form->EnterScreen(gsOptions);
    game.frames(40);
  }
  const TOmegaButton& button() const {
    return *form->ScreenObject<TOptionsScreen>(gsOptions).DifficultyButton();
  }
  const TOmegaControl* focused() const { return form->GuiPage->Focused(); }
  void tap(SDL_Keycode key, int times = 1) {
    for (int i = 0; i < times; ++i) {
      game.tapKey(key);
      game.frame();
    }
  }
};

// By the keys alone: Up from the first switch to the controls and on to the
// difficulty, Enter and Space step it (the button shows each), the pointer
// too, and Apply keeps it in the current player's profile and the settings
// file; the next race is set up at it, and the other player keeps Normal.
TEST_F(OptionsDifficulty, TheKeysStepTheDifficultyAndApplyKeepsItForThePlayer) {
  ASSERT_EQ(form->CurrentProfile, 1);
  EXPECT_EQ(button().Left, 598) << "in the column of the controls button";
  // The difficulty button ends 6 pixels above the Controls button.
  EXPECT_EQ(button().Top + button().Height, form->MenuButtons[TOptionsScreen::Controls]->Top - 6);
  // Up from the screen-mode switch reaches Controls, and a second Up reaches the difficulty above
  // it.
  tap(SDLK_UP);
  EXPECT_EQ(focused(), form->MenuButtons[TOptionsScreen::Controls]);
  tap(SDLK_UP);
  ASSERT_EQ(focused(), &button());
  EXPECT_EQ(button().NormalFrame, 2) << "Normal's picture";
  const int clicks = form->Sound3D.PlayCount("check1");
  // Each press steps Normal, Hard, Easy and round again. The button's normal frame is 0 for Easy,
  // 2 for Normal and 4 for Hard, and its pointer-over frame is the one after.
  const struct {
    SDL_Keycode key;
    TDifficulty difficulty;
    int frame;
  } steps[] = {{SDLK_RETURN, TDifficulty::Hard, 4},
               {SDLK_SPACE, TDifficulty::Easy, 0},
               {SDLK_RETURN, TDifficulty::Normal, 2},
               {SDLK_SPACE, TDifficulty::Hard, 4}};
  for (const auto& step : steps) {
    tap(step.key);
    EXPECT_EQ(form->Difficulty, step.difficulty);
    EXPECT_EQ(button().NormalFrame, step.frame);
    EXPECT_EQ(button().OverFrame, step.frame + 1);
    EXPECT_EQ(focused(), &button()) << "the focus stays on the row";
  }
  EXPECT_EQ(form->Sound3D.PlayCount("check1"), clicks + 4);
  // A click at the button's middle steps Hard to Easy; two Returns then reach Hard again.
  game.click(button().Left + button().Width / 2, button().Top + button().Height / 2);
  game.frame();
  EXPECT_EQ(form->Difficulty, TDifficulty::Easy) << "the pointer steps it as well";
  tap(SDLK_RETURN, 2);
  ASSERT_EQ(form->Difficulty, TDifficulty::Hard);

  // Down past the rows to Apply.
  tap(SDLK_DOWN, 8);
  ASSERT_EQ(focused(), form->MenuButtons[TOptionsScreen::Apply]);
  tap(SDLK_RETURN);
  ASSERT_EQ(form->CurrentScreen, gsMainMenu);
  // Only the current profile, index 1, takes Hard.
  EXPECT_EQ(form->Profiles[1].Difficulty, TDifficulty::Hard);
  EXPECT_EQ(form->Profiles[0].Difficulty, TDifficulty::Normal);
  const auto text = platform::readTextFile(form->PlayerPath(SettingsFileName));
  ASSERT_TRUE(text.has_value());
  const TSettingsRead read = parseSettingsFile(*text);
  EXPECT_TRUE(read.Problems.empty());
  EXPECT_EQ(read.Settings.Profiles[1].Difficulty, TDifficulty::Hard);
  EXPECT_EQ(read.Settings.Profiles[0].Difficulty, TDifficulty::Normal);
  // ChosenRace, reached through the TRaceHost base, sets up the next race at the current
  // difficulty.
  EXPECT_EQ(static_cast<TRaceHost&>(*form).ChosenRace().Difficulty, TDifficulty::Hard);

  // Going back to the first profile loads its Normal, and the next race follows it.
  form->CurrentProfile = 0;
  form->ApplyCurrentProfile();
  EXPECT_EQ(form->Difficulty, TDifficulty::Normal);
  EXPECT_EQ(static_cast<TRaceHost&>(*form).ChosenRace().Difficulty, TDifficulty::Normal);
}

TEST_F(OptionsDifficulty, CancelAndEscapeBringBackTheDifficulty) {
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "Cancel");
    // The first pass starts on options; the second comes back to it from the main menu.
    if (form->CurrentScreen != gsOptions) {
      form->LeaveScreen(form->CurrentScreen);
      form->EnterScreen(gsOptions);
    }
    // Two presses from Normal go to Hard, then Easy.
    testing_support::press(button());
    testing_support::press(button());
    ASSERT_EQ(form->Difficulty, TDifficulty::Easy);
    if (escape) {
      tap(SDLK_ESCAPE);
    } else {
      form->MenuButtons[TOptionsScreen::Cancel]->OnClick();
    }
    ASSERT_EQ(form->CurrentScreen, gsMainMenu);
    EXPECT_EQ(form->Difficulty, TDifficulty::Normal);
    // Both the form's difficulty and the current profile's are restored.
    EXPECT_EQ(form->Profiles[1].Difficulty, TDifficulty::Normal);
  }
}

TEST(OptionsText, TrailingPercentSignsAreDropped) {
  // Each pair is the stored text and what both the box and ExtraInfo hold once the screen opens.
  // Only trailing percent signs go; one in the middle stays.
  const std::pair<const char*, const char*> cases[] = {
      {"fast%%", "fast"}, {"%%%", ""}, {"50%off", "50%off"}, {"", ""}};
  for (auto [stored, shown] : cases) {
    HeadlessGame game;
    game.start();
    TForm1& form = game.form();
    // The started game is on the logo screen, which is left before options is entered.
    form.LeaveScreen(gsLogo);
    form.ExtraInfo = stored;
    form.EnterScreen(gsOptions);
    EXPECT_EQ(form.NameEdit->Text, shown);
    EXPECT_EQ(form.ExtraInfo, shown);
  }
}

TEST(MenuMusic, NoModuleStartsWhileMusicIsOff) {
  HeadlessGame game;
  TForm1& form = game.form();
  form.FormCreate();
  form.MusicOn = false;
  // FormCreate and FormShow are called one by one so that MusicOn can be set off between them.
  form.FormShow();
  form.LeaveScreen(gsLogo);
  // Each menu screen is entered, runs three frames and is left.
  for (TGameScreen screen :
       {gsMainMenu, gsHelp, gsOptions, gsExitGame, gsChooseTrack, gsChooseCar}) {
    form.EnterScreen(screen);
    game.frames(3);
    form.LeaveScreen(screen);
  }
  EXPECT_EQ(form.Sound3D.ModuleStartCount("menumusic"), 1) << "only the start-up's start and stop";
  // No module is left playing.
  EXPECT_EQ(form.Sound3D.PlayingModule(), "");
  form.FormDestroy();
}
