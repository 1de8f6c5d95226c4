/*
 * Drives the profile screens of a headless game with keys, frames and button presses, and checks
 * the form's player state, the buttons shown and the settings file written. Most tests start from
 * withProfiles, which puts the named profiles straight into the form and applies the first.
 * lineCount is how the tests tell how many profiles a written settings file holds.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/choose_line.h"
#include "app/menu_sprites.h"
#include "app/screen_change_player.h"
#include "app/screen_new_player.h"
#include "platform/files.h"
#include "support/headless_game.h"

using testing_support::HeadlessGame;

namespace {

// Counts newline characters, so a last line without one is not counted; -1 tells an unreadable
// file apart from an empty one, which gives 0.
int lineCount(const std::filesystem::path& file) {
  const auto text = platform::readTextFile(file);
  if (!text)
    return -1;
  int lines = 0;
  for (char c : *text)
    lines += c == '\n' ? 1 : 0;
  return lines;
}

// A started game past the logo with the named profiles, the first current.
TForm1& withProfiles(HeadlessGame& game, const std::vector<std::string>& names) {
  game.start();
  TForm1& form = game.form();
  form.LeaveScreen(gsLogo);
  for (std::size_t i = 0; i < names.size(); ++i)
    form.Profiles[i].Name = names[i];
  form.ProfileCount = static_cast<int>(names.size());
  form.CurrentProfile = 0;
  // Makes the form's own figures, such as PlayerName and Score, those of the current profile.
  form.ApplyCurrentProfile();
  return form;
}

}  // namespace

TEST(EnterName, AFirstStartAsksForANameAndKeepsItTrimmed) {
  HeadlessGame game;
  game.start();
  TForm1& form = game.form();
  // With no profile on disk, 550 frames take a first start past the logo to the name entry.
  game.frames(550);
  ASSERT_EQ(form.CurrentScreen, gsEnterName);
  ASSERT_NE(form.NameEdit, nullptr);
  EXPECT_TRUE(form.NameEdit->Focused) << "typing goes straight into the box";
  EXPECT_FALSE(form.MenuButtons[0]->Visible) << "no name, no OK";
  // Spaces alone leave the name empty once trimmed, so Return must not confirm it.
  game.typeText("   ");
  game.tapKey(SDLK_RETURN);
  game.frame();
  EXPECT_EQ(form.CurrentScreen, gsEnterName) << "spaces alone cannot be confirmed";
  // "Ann  " is confirmed and kept as "Ann", its trailing spaces dropped.
  game.typeText("Ann  ");
  game.frame();
  EXPECT_TRUE(form.MenuButtons[0]->Visible);
  game.tapKey(SDLK_RETURN);
  game.frame();
  EXPECT_EQ(form.CurrentScreen, gsMainMenu);
  EXPECT_EQ(form.ProfileCount, 1);
  EXPECT_EQ(form.Profiles[0].Name, "Ann");
  // A new player has three tracks: indices 0 to 2 open, index 3 still closed.
  EXPECT_EQ(form.UnlockedTracks, 3);
  EXPECT_TRUE(form.Tracks[2].Available);
  EXPECT_FALSE(form.Tracks[3].Available);
  // The settings file holds 27 lines plus 6 for each profile: one profile gives 33, two give 39,
  // three give 45.
  EXPECT_EQ(lineCount(game.folder() / "Config.cfg"), 27 + 6);
  EXPECT_NE(form.RunningString->Text.find("Hello, Ann!"), std::string::npos);
}

TEST(EnterName, BackspaceShortensTheName) {
  HeadlessGame game;
  game.start();
  game.form().LeaveScreen(gsLogo);
  game.form().EnterScreen(gsEnterName);
  game.typeText("Bobby");
  game.frame();
  game.tapKey(SDLK_BACKSPACE);
  game.frame();
  EXPECT_EQ(game.form().NameEdit->Text, "Bobb");
}

TEST(Greeting, NamesTheCarsAndTracksAvailable) {
  HeadlessGame game;
  TForm1& form = withProfiles(game, {"Ann"});
  // As the menus first make it, from a new player's figures...
  std::string text = form.RunningString->Text;
  EXPECT_NE(text.find("Cars available: 2 "), std::string::npos) << text;
  EXPECT_NE(text.find("Tracks available: 3 "), std::string::npos) << text;
  // ...and as a change of player writes it again.
  form.Profiles[0].UnlockedCars = 4;
  form.Profiles[0].UnlockedTracks = 7;
  form.RefreshRunningString();
  text = form.RunningString->Text;
  EXPECT_NE(text.find("Cars available: 4 "), std::string::npos) << text;
  EXPECT_NE(text.find("Tracks available: 7 "), std::string::npos) << text;
}

TEST(ChangePlayer, SelectingMakesTheHighlightedProfileCurrent) {
  HeadlessGame game;
  TForm1& form = withProfiles(game, {"Ann", "Bob", "Cy"});
  form.Profiles[1].Score = 450;
  form.Profiles[1].UnlockedTracks = 5;
  form.EnterScreen(gsChangePlayer);
  const auto& choice = form.ScreenObject<TChangePlayerScreen>(gsChangePlayer);
  EXPECT_EQ(choice.Highlighted(), 0);
  // Down moves the highlight from 0 to 1; Return then makes Bob current and brings in his Score
  // and five tracks, the fifth being index 4.
  game.tapKey(SDLK_DOWN);
  game.frame();
  EXPECT_EQ(choice.Highlighted(), 1);
  game.tapKey(SDLK_RETURN);
  game.frame();
  EXPECT_EQ(form.CurrentProfile, 1);
  EXPECT_EQ(form.Score, 450);
  EXPECT_TRUE(form.Tracks[4].Available);
  EXPECT_EQ(form.PlayerName, "Bob");
  game.frames(30);
  ASSERT_NE(choice.Line(), nullptr);
  EXPECT_FLOAT_EQ(choice.Line()->Y, 367.0f);
  game.tapKey(SDLK_ESCAPE);
  game.frame();
  EXPECT_EQ(form.CurrentScreen, gsMainMenu);
  // Escape back to the menu writes the file: three profiles, 27 + 18 = 45 lines.
  EXPECT_EQ(lineCount(game.folder() / "Config.cfg"), 27 + 18);
}

TEST(ChangePlayer, ButtonsThatCannotActAreHidden) {
  struct Case {
    int profiles;
    bool up, down, add, del, back, select;
  };
  // Buttons 0 to 5 are up, down, add, delete, back and select: with no profile only add shows,
  // with one there is nowhere to move, and with ten add is hidden because the table is full.
  const Case cases[] = {
      {0, false, false, true, false, false, false},
      {1, false, false, true, true, true, true},
      {3, true, true, true, true, true, true},
      {10, true, true, false, true, true, true},
  };
  for (const Case& c : cases) {
    HeadlessGame game;
    std::vector<std::string> names;
    for (int i = 0; i < c.profiles; ++i)
      names.push_back("P" + std::to_string(i));
    TForm1& form = withProfiles(game, names);
    form.EnterScreen(gsChangePlayer);
    const bool expected[6] = {c.up, c.down, c.add, c.del, c.back, c.select};
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(form.MenuButtons[static_cast<std::size_t>(i)]->Visible, expected[i])
          << c.profiles << " profiles, button " << i;
    }
    game.frames(30);
  }
}

TEST(ChangePlayer, WithoutProfilesEscapeDoesNothing) {
  HeadlessGame game;
  TForm1& form = withProfiles(game, {});
  form.EnterScreen(gsChangePlayer);
  // Back is hidden with no profile, and Escape likewise keeps the player on this screen.
  game.tapKey(SDLK_ESCAPE);
  game.frame();
  EXPECT_EQ(form.CurrentScreen, gsChangePlayer);
}

TEST(NewPlayer, AddsAProfileThatStartsFromScratch) {
  HeadlessGame game;
  TForm1& form = withProfiles(game, {"Ann"});
  // Ann's UnlockStage of 9 must not carry over to Dee, who starts with 2 cars, a target score of
  // 300 and car index 2 closed.
  form.Profiles[0].UnlockStage = 9;
  form.EnterScreen(gsChangePlayer);
  // Button 2 of the change-player screen is add.
  form.MenuButtons[2]->OnClick();
  ASSERT_EQ(form.CurrentScreen, gsNewPlayer);
  game.typeText("Dee");
  game.tapKey(SDLK_RETURN);
  game.frame();
  EXPECT_EQ(form.CurrentScreen, gsChangePlayer);
  EXPECT_EQ(form.ProfileCount, 2);
  EXPECT_EQ(form.CurrentProfile, 1);
  EXPECT_EQ(form.UnlockedCars, 2);
  EXPECT_EQ(form.TargetScore, 300);
  EXPECT_FALSE(form.Cars[2].Available);
}

TEST(NewPlayer, EscapeAddsNothing) {
  HeadlessGame game;
  TForm1& form = withProfiles(game, {"Ann"});
  form.EnterScreen(gsNewPlayer);
  game.typeText("Dee");
  // Escape goes back to the list without adding the typed name.
  game.tapKey(SDLK_ESCAPE);
  game.frame();
  EXPECT_EQ(form.CurrentScreen, gsChangePlayer);
  EXPECT_EQ(form.ProfileCount, 1);
}

TEST(DeletePlayer, DeletingTheCurrentLastProfileMakesThePreviousCurrent) {
  HeadlessGame game;
  TForm1& form = withProfiles(game, {"Ann", "Bob", "Cy"});
  form.CurrentProfile = 2;
  form.ApplyCurrentProfile();
  form.EnterScreen(gsChangePlayer);
  EXPECT_EQ(form.ScreenObject<TChangePlayerScreen>(gsChangePlayer).Highlighted(), 2);
  // Button 3 opens the deletion question; on it button 0 is Yes and, as the next test uses it,
  // button 1 is No.
  testing_support::press(*form.MenuButtons[3]);
  ASSERT_EQ(form.CurrentScreen, gsDeletePlayer);
  game.frames(30);
  testing_support::press(*form.MenuButtons[0]);
  EXPECT_EQ(form.CurrentScreen, gsChangePlayer);
  EXPECT_EQ(form.ProfileCount, 2);
  // Bob, the one before, becomes current because the deleted Cy was both current and last.
  EXPECT_EQ(form.CurrentProfile, 1);
  EXPECT_EQ(form.PlayerName, "Bob");
  form.MenuButtons[4]->OnClick();  // back: the file is written on leaving
  // Two profiles left: 27 + 12 = 39 lines.
  EXPECT_EQ(lineCount(game.folder() / "Config.cfg"), 27 + 12);
}

TEST(DeletePlayer, NoAndEscapeKeepTheProfile) {
  HeadlessGame game;
  TForm1& form = withProfiles(game, {"Ann", "Bob"});
  form.EnterScreen(gsDeletePlayer);
  // No, then Escape, each go back with both profiles kept; LeaveScreen lets the question be
  // entered again for the second try.
  testing_support::press(*form.MenuButtons[1]);
  EXPECT_EQ(form.CurrentScreen, gsChangePlayer);
  EXPECT_EQ(form.ProfileCount, 2);
  form.LeaveScreen(gsChangePlayer);
  form.EnterScreen(gsDeletePlayer);
  game.tapKey(SDLK_ESCAPE);
  game.frame();
  EXPECT_EQ(form.CurrentScreen, gsChangePlayer);
  EXPECT_EQ(form.ProfileCount, 2);
}

TEST(ProfileScreens, PanelsRiseAndRestFivePixelsAboveTheirStopLines) {
  HeadlessGame game;
  TForm1& form = withProfiles(game, {"Ann"});
  form.EnterScreen(gsNewPlayer);
  game.frames(40);
  ASSERT_NE(form.ScreenObject<TNewPlayerScreen>(gsNewPlayer).Panel(), nullptr);
  // After 40 frames the panel, the OK button and the edit box must rest at these positions.
  EXPECT_FLOAT_EQ(form.ScreenObject<TNewPlayerScreen>(gsNewPlayer).Panel()->Y, 275.0f);
  EXPECT_EQ(form.MenuButtons[0]->Top, 475);
  EXPECT_EQ(form.NameEdit->Top, 406);
}

TEST(SaveFiles, QuittingAndStartingAgainBringsEverythingBack) {
  // keep outlives the first game, so the files written at its exit can be carried into the second
  // game's folder before it starts.
  testing_support::TempFolder keep;
  {
    HeadlessGame game;
    TForm1& form = withProfiles(game, {"Ann", "Bob"});
    form.CurrentProfile = 1;
    form.ApplyCurrentProfile();
    form.MusicOn = false;
    form.ExtraInfo = "hi there";
    form.Tracks[0].BestTime = TRaceTime{7, 5, 1};
    form.EnterScreen(gsExitGame);
    game.tapKey(SDLK_RETURN);
    game.frame();
    EXPECT_TRUE(form.Closing());
    EXPECT_EQ(lineCount(game.folder() / "Configdat.cfg"), 75);
    for (const char* name : {"Config.cfg", "Configdat.cfg"}) {
      std::filesystem::copy_file(game.folder() / name, keep.path() / name);
    }
  }
  HeadlessGame again;
  for (const char* name : {"Config.cfg", "Configdat.cfg"}) {
    std::filesystem::copy_file(keep.path() / name, again.folder() / name);
  }
  again.start();
  TForm1& form = again.form();
  EXPECT_EQ(form.ProfileCount, 2);
  EXPECT_EQ(form.CurrentProfile, 1);
  EXPECT_EQ(form.PlayerName, "Bob");
  EXPECT_FALSE(form.MusicOn);
  EXPECT_EQ(form.ExtraInfo, "hi there");
  // TRaceTime{7, 5, 1} reads back as 1 minute, 5 seconds and 7 hundredths, shown "1:05:07".
  EXPECT_EQ(FormatRaceTime(form.Tracks[0].BestTime), "1:05:07");
  again.frames(550);
  EXPECT_EQ(form.CurrentScreen, gsMainMenu) << "profiles exist: no name entry";
}

TEST(SaveFiles, ADamagedSettingsFileStartsTheGameWithDefaultsAndSaysSo) {
  HeadlessGame game;
  // A line that is not an encoded one marks the settings file damaged: the game starts with no
  // profile and shows a message.
  std::ofstream(game.folder() / "Config.cfg") << "not an encoded line\r\n###\r\n";
  game.start();
  TForm1& form = game.form();
  EXPECT_EQ(form.ProfileCount, 0);
  EXPECT_FALSE(game.application().Messages().Shown().empty());
  // The logo waits under the message until the player has read it.
  game.tapKey(SDLK_RETURN);
  // Return closes the message, and 551 frames then take the start past the logo to the name entry,
  // there being no profile.
  game.frames(551);
  EXPECT_EQ(form.CurrentScreen, gsEnterName);
}
