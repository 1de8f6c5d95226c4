/*
 * Drives the choose-car menu through a headless game. It covers browsing, the stat bars, how
 * locked cars look and behave, where the sprites come to rest and leaving with Escape. It also
 * covers the race button, both when the race pictures load and when they are missing or broken.
 * openChooseCar starts the game, marks the first few cars available and moves from the logo screen
 * to this one, so every test sees the screen as entered.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/menu_sprites.h"
#include "app/screen_choose_car.h"
#include "support/headless_game.h"
#include "support/race_fixture.h"

using testing_support::HeadlessGame;

namespace {

TForm1& openChooseCar(HeadlessGame& game, int unlocked) {
  game.start();
  TForm1& form = game.form();
  // Availability is set before entering, so the screen reads it on entry; unlocked 5 opens every
  // car, 1 only car 0.
  for (int i = 0; i < 5; ++i)
    form.Cars[static_cast<std::size_t>(i)].Available = i < unlocked;
  form.LeaveScreen(gsLogo);
  form.EnterScreen(gsChooseCar);
  return form;
}

const TChooseCarScreen& carScreen(const TForm1& form) {
  return form.ScreenObject<TChooseCarScreen>(gsChooseCar);
}

// Counts the running-string sprites among all the engine's sprites by their dynamic type.
int runningStrings(TForm1& form) {
  int count = 0;
  for (int i = 0; i < form.OmegaSprite1.Count(); ++i) {
    if (dynamic_cast<TRunningString*>(form.OmegaSprite1.Items(i)) != nullptr)
      ++count;
  }
  return count;
}

}  // namespace

TEST(ChooseCar, BrowsingWrapsAroundTheFiveCars) {
  HeadlessGame game;
  TForm1& form = openChooseCar(game, 5);
  // From car 0, button 1 wraps back to car 4 and button 0 wraps forward to 0; the right arrow acts
  // on the next frame.
  form.MenuButtons[1]->OnClick();
  EXPECT_EQ(form.CurrentCar, 4);
  form.MenuButtons[0]->OnClick();
  EXPECT_EQ(form.CurrentCar, 0);
  game.tapKey(SDLK_RIGHT);
  game.frame();
  EXPECT_EQ(form.CurrentCar, 1);
}

TEST(ChooseCar, BarsShowTheCurrentCarsFigures) {
  HeadlessGame game;
  TForm1& form = openChooseCar(game, 5);
  form.CurrentCar = 3;
  // Starting from car 3, button 0 moves to car 4, whose figures the four bars then show as scales.
  form.MenuButtons[0]->OnClick();  // "Beast"
  EXPECT_FLOAT_EQ(carScreen(form).StatBars()[0]->ScaleX, 1.0f);
  EXPECT_FLOAT_EQ(carScreen(form).StatBars()[1]->ScaleX, 0.4f);
  EXPECT_FLOAT_EQ(carScreen(form).StatBars()[2]->ScaleX, 0.875f);
  EXPECT_FLOAT_EQ(carScreen(form).StatBars()[3]->ScaleX, 0.87f);
}

TEST(ChooseCar, LockedCarsAreDimmedWithoutBarsOrRaceButton) {
  HeadlessGame game;
  TForm1& form = openChooseCar(game, 1);
  EXPECT_EQ(carScreen(form).CarPicture()->Red, 255);
  // Moving to locked car 1 dims the picture to 55 and hides the bars and the race button; Enter
  // then neither leaves nor plays the click.
  form.MenuButtons[0]->OnClick();
  EXPECT_EQ(carScreen(form).CarPicture()->Red, 55);
  EXPECT_EQ(carScreen(form).CarPicture()->Blue, 55);
  for (TMenuScreen* bar : carScreen(form).StatBars())
    EXPECT_FALSE(bar->Visible);
  EXPECT_FALSE(form.MenuButtons[3]->Visible);
  const int clicks = form.Sound3D.PlayCount("check1");
  game.tapKey(SDLK_RETURN);
  game.frame();
  EXPECT_EQ(form.CurrentScreen, gsChooseCar);
  EXPECT_EQ(form.Sound3D.PlayCount("check1"), clicks);
  form.MenuButtons[1]->OnClick();
  EXPECT_EQ(carScreen(form).CarPicture()->Red, 255);
  for (TMenuScreen* bar : carScreen(form).StatBars())
    EXPECT_TRUE(bar->Visible);
  EXPECT_TRUE(form.MenuButtons[3]->Visible);
}

TEST(ChooseCar, ALockedCarOnEntryIsDimmedTo85) {
  HeadlessGame game;
  game.start();
  TForm1& form = game.form();
  // Entering on a locked car dims it to 85, unlike the 55 of browsing onto one.
  form.CurrentCar = 3;  // locked for a new player
  form.LeaveScreen(gsLogo);
  form.EnterScreen(gsChooseCar);
  EXPECT_EQ(carScreen(form).CarPicture()->Green, 85);
}

TEST(ChooseCar, EverythingArrivesAfterTwentyFrames) {
  HeadlessGame game;
  TForm1& form = openChooseCar(game, 2);
  // Twenty frames are enough for the sliding panel, picture, bars and buttons to reach these
  // resting positions.
  game.frames(20);
  EXPECT_EQ(carScreen(form).Panel()->X, 360.0f);
  EXPECT_EQ(carScreen(form).CarPicture()->X, 413.0f);
  for (TMenuScreen* bar : carScreen(form).StatBars())
    EXPECT_EQ(bar->X, 572.0f);
  const int lefts[4] = {597, 518, 407, 649};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(form.MenuButtons[static_cast<std::size_t>(i)]->Left, lefts[i]);
}

TEST(ChooseCar, BackAndEscapeReturnToTheChoiceOfTrack) {
  HeadlessGame game;
  TForm1& form = openChooseCar(game, 2);
  const int sprites = form.OmegaSprite1.Count();
  game.tapKey(SDLK_ESCAPE);
  game.frame();
  EXPECT_EQ(form.CurrentScreen, gsChooseTrack);
  EXPECT_EQ(carScreen(form).CarPicture(), nullptr);
  // Escape frees six of this screen's sprites, and the choice of track adds two.
  EXPECT_EQ(form.OmegaSprite1.Count(), sprites - 6 + 2) << "six sprites freed, two new ones";
}

TEST(ChooseCar, TheRaceButtonSwitchesMusicAndLoadsTheRacePicturesOnce) {
  HeadlessGame game;
  TForm1& form = openChooseCar(game, 2);
  // The small test track in place of the real one.
  const auto bytes = testing_support::trackFileBytes(testing_support::rectangleTrack());
  const auto track = game.folder() / "Data" / "data2.prd";
  std::filesystem::remove(track);
  std::ofstream(track, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  form.MenuButtons[3]->OnClick();
  EXPECT_FALSE(form.RaceImagesPending);
  EXPECT_TRUE(form.GameImageList.Loaded());
  EXPECT_TRUE(form.Sound3D.ModulePlaying("gamemusic"));
  EXPECT_EQ(form.CurrentScreen, gsRace);
  for (TLight* light : form.MenuLights)
    EXPECT_EQ(light, nullptr);
  // The loading picture is shown once a run: the second race skips it.
  const auto presented = form.OmegaScreen1.PresentedFrames();
  // PresentedFrames stays unchanged across the second race click, so the loading picture is not
  // presented again.
  form.LeaveScreen(gsRace);
  form.CreateMenuDecorations();
  form.EnterScreen(gsChooseCar);
  form.MenuButtons[3]->OnClick();
  EXPECT_EQ(form.OmegaScreen1.PresentedFrames(), presented);
  EXPECT_EQ(form.CurrentScreen, gsRace);
}

TEST(ChooseCar, WithoutRacePicturesTheGameGoesBackToTheChoiceOfTrack) {
  HeadlessGame game;
  TForm1& form = openChooseCar(game, 2);
  std::filesystem::remove(game.folder() / "Data" / "data2.oil");
  // Guarded returns false when the click fails. The failure shows one message naming data2.oil and
  // returns to the choice of track, with the pictures still pending and the menu music playing;
  // the three later frames must still run.
  const bool ok = game.application().Guarded([&] { form.MenuButtons[3]->OnClick(); });
  EXPECT_FALSE(ok);
  ASSERT_EQ(game.application().Messages().Shown().size(), 1u);
  EXPECT_NE(game.application().Messages().Shown()[0].find("data2.oil"), std::string::npos);
  EXPECT_EQ(form.CurrentScreen, gsChooseTrack);
  EXPECT_TRUE(form.RaceImagesPending);
  EXPECT_TRUE(form.Sound3D.ModulePlaying("menumusic"));
  EXPECT_NE(form.RunningString, nullptr);
  game.frames(3);
}

TEST(ChooseCar, AFailedLoadOfTheRacePicturesLeavesOneGreetingLine) {
  // No file at all, and a file that is not an image list.
  for (const bool broken : {false, true}) {
    // Each failure, a missing file or one that is not an image list, must leave exactly one
    // running string: the one the form keeps in RunningString.
    SCOPED_TRACE(broken ? "broken data2.oil" : "no data2.oil");
    HeadlessGame game;
    TForm1& form = openChooseCar(game, 2);
    ASSERT_EQ(runningStrings(form), 1);
    const auto pictures = game.folder() / "Data" / "data2.oil";
    std::filesystem::remove(pictures);
    if (broken)
      std::ofstream(pictures) << "not an image list";
    EXPECT_FALSE(game.application().Guarded([&] { form.MenuButtons[3]->OnClick(); }));
    ASSERT_EQ(form.CurrentScreen, gsChooseTrack);
    game.frames(3);
    EXPECT_EQ(runningStrings(form), 1);
    // The one left is the one the menus draw.
    for (int i = 0; i < form.OmegaSprite1.Count(); ++i) {
      if (auto* line = dynamic_cast<TRunningString*>(form.OmegaSprite1.Items(i))) {
        EXPECT_EQ(line, form.RunningString);
      }
    }
  }
}
