/*
 * Drives the choose-track screen through a headless game. openChooseTrack starts the game, marks
 * the first tracks available and switches from the logo screen to choose-track. The tests page
 * with keys and menu buttons. They check that a locked track hides the race button and ignores
 * Enter, that a frame which handles a key is neither drawn nor advanced, and that the facts appear
 * only after the slide-in. They also check that Back, Escape or the race handler leave the screen.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/menu_sprites.h"
#include "app/screen_choose_track.h"
#include "support/headless_game.h"

using testing_support::HeadlessGame;

namespace {

TForm1& openChooseTrack(HeadlessGame& game, int unlocked) {
  game.start();
  TForm1& form = game.form();
  // Twelve slots are set: the first unlocked ones become available and the rest are locked.
  for (int i = 0; i < 12; ++i)
    form.Tracks[static_cast<std::size_t>(i)].Available = i < unlocked;
  form.LeaveScreen(gsLogo);
  form.EnterScreen(gsChooseTrack);
  return form;
}

const TChooseTrackScreen& trackScreen(const TForm1& form) {
  return form.ScreenObject<TChooseTrackScreen>(gsChooseTrack);
}

// Set when the race button's handler of the test below is destroyed, and
// whether that happened while it ran.
bool raceHandlerGone = false;
bool raceHandlerGoneWhileRunning = false;

// Owned only through the race handler's captured shared pointer, so its destructor runs when that
// handler is destroyed.
struct HandlerLife {
  ~HandlerLife() { raceHandlerGone = true; }
};

// How many pixels differ between two frames inside a rectangle.
int changedPixels(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                  int left, int top, int right, int bottom) {
  int changed = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      // Frames are read as rows 800 pixels wide; the rectangle is half-open, with right and bottom
      // excluded.
      const auto i = static_cast<std::size_t>(y * 800 + x);
      if (a[i] != b[i])
        ++changed;
    }
  }
  return changed;
}

}  // namespace

TEST(ChooseTrack, PagingWrapsAroundAllTwelveTracks) {
  HeadlessGame game;
  TForm1& form = openChooseTrack(game, 3);
  EXPECT_EQ(form.CurrentTrack, 0);
  // Left from track 0 wraps to 11 and Right wraps back; MenuButtons[0] steps forward and
  // MenuButtons[1] steps back.
  game.tapKey(SDLK_LEFT);
  game.frame();
  EXPECT_EQ(form.CurrentTrack, 11);
  game.tapKey(SDLK_RIGHT);
  game.frame();
  EXPECT_EQ(form.CurrentTrack, 0);
  for (int i = 0; i < 11; ++i)
    form.MenuButtons[0]->OnClick();
  EXPECT_EQ(form.CurrentTrack, 11);
  form.MenuButtons[0]->OnClick();
  EXPECT_EQ(form.CurrentTrack, 0);
  form.MenuButtons[1]->OnClick();
  EXPECT_EQ(form.CurrentTrack, 11);
  // Every page turn plays the sound once: 2 key taps plus 13 button clicks give 15.
  EXPECT_EQ(form.Sound3D.PlayCount("check1"), 15);
}

TEST(ChooseTrack, ALockedTrackHidesTheRaceButtonAndIgnoresEnter) {
  HeadlessGame game;
  TForm1& form = openChooseTrack(game, 3);
  ASSERT_NE(trackScreen(form).TrackPicture(), nullptr);
  EXPECT_TRUE(form.MenuButtons[3]->Visible);
  EXPECT_EQ(trackScreen(form).TrackPicture()->Image(), form.OmegaImageList1.Find("tr_track2"))
      << "the first track shows the second picture";
  // From index 2, one step forward reaches index 3, the fourth slot, which is locked when only
  // three are open.
  form.CurrentTrack = 2;
  form.MenuButtons[0]->OnClick();  // to track 4, locked
  EXPECT_FALSE(form.MenuButtons[3]->Visible);
  EXPECT_EQ(trackScreen(form).TrackPicture()->Image(), form.OmegaImageList1.Find("tr_notav"));
  game.tapKey(SDLK_RETURN);
  game.frame();
  EXPECT_EQ(form.CurrentScreen, gsChooseTrack);
  EXPECT_FALSE(form.KeysReleased[13]) << "the key is consumed";
  form.MenuButtons[1]->OnClick();  // back to track 3, unlocked
  EXPECT_TRUE(form.MenuButtons[3]->Visible);
  game.tapKey(SDLK_RETURN);
  game.frame();
  EXPECT_EQ(form.CurrentScreen, gsChooseCar);
}

TEST(ChooseTrack, AHandledKeyEndsTheFrameUndrawn) {
  HeadlessGame game;
  TForm1& form = openChooseTrack(game, 3);
  game.frame();
  const auto presented = form.OmegaScreen1.PresentedFrames();
  // Both the presented frame count and the screen's own frame count must stay put through the
  // frame that handles Right.
  const int count = trackScreen(form).Frames();
  game.tapKey(SDLK_RIGHT);
  game.frame();
  EXPECT_EQ(form.OmegaScreen1.PresentedFrames(), presented);
  EXPECT_EQ(trackScreen(form).Frames(), count) << "the slide does not advance either";
}

TEST(ChooseTrack, TheFactsAppearOnlyAfterTheSlideIn) {
  HeadlessGame game;
  TForm1& form = openChooseTrack(game, 3);
  // The panel has come to rest after 20 frames; only the facts change there.
  game.frames(24);
  // Frames 25 and 26 are compared inside the rectangle from 540,350 to 780,475, where the facts
  // are written.
  const auto before = form.OmegaScreen1.ReadPixels();
  game.frame();
  const auto last = form.OmegaScreen1.ReadPixels();
  game.frame();
  const auto after = form.OmegaScreen1.ReadPixels();
  EXPECT_LT(changedPixels(before, last, 540, 350, 780, 475), 20) << "frame 25 shows no facts yet";
  EXPECT_GT(changedPixels(last, after, 540, 350, 780, 475), 200) << "frame 26 writes them";
}

TEST(ChooseTrack, BackAndEscapeReturnToTheMainMenu) {
  {
    HeadlessGame game;
    TForm1& form = openChooseTrack(game, 3);
    // Leaving frees the track picture, so it reads as null afterwards.
    testing_support::press(*form.MenuButtons[2]);
    EXPECT_EQ(form.CurrentScreen, gsMainMenu);
    EXPECT_EQ(trackScreen(form).TrackPicture(), nullptr);
  }
  {
    HeadlessGame game;
    TForm1& form = openChooseTrack(game, 3);
    game.tapKey(SDLK_ESCAPE);
    // Escape and Right arrive in the same frame; only Escape is handled.
    game.tapKey(SDLK_RIGHT);
    game.frame();
    EXPECT_EQ(form.CurrentScreen, gsMainMenu);
    EXPECT_EQ(form.CurrentTrack, 0) << "only the first key is handled";
  }
}

TEST(ChooseTrack, EnterRunsTheRaceHandlerSafelyWhileItFreesItsOwnButton) {
  HeadlessGame game;
  TForm1& form = openChooseTrack(game, 3);
  // A handler that, like the game's, leaves the screen and so frees the page
  // with its own button; it uses nothing of itself after that.
  auto life = std::make_shared<HandlerLife>();
  form.MenuButtons[3]->OnClick = [life] {
    Form1->LeaveScreen(gsChooseTrack);
    raceHandlerGoneWhileRunning = raceHandlerGone;
    Form1->EnterScreen(gsChooseCar);
  };
  // After the reset, the handler's capture is the only owner, so HandlerLife dies exactly when the
  // button's handler is destroyed.
  life.reset();
  game.tapKey(SDLK_RETURN);
  // Enter runs the race handler, which leaves the screen and so frees its own button; the flags
  // show the handler was destroyed only after its run ended.
  game.frame();
  EXPECT_EQ(form.CurrentScreen, gsChooseCar);
  EXPECT_TRUE(raceHandlerGone);
  EXPECT_FALSE(raceHandlerGoneWhileRunning) << "the handler was destroyed while it ran";
}
