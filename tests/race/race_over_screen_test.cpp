// The race-over screen's rows and the way there: place, time, points and
// score appear one by one, a new record shows only for a time that beats the
// best, and the screen opens a fixed delay after the player's finish.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "app/screen_race_over.h"
#include "cars/headless_race.h"
#include "cars/player.h"
#include "support/race_fixture.h"

namespace {

// The rows' tops as the screen writes them, centred on x 487.
constexpr std::array<int, 4> kRowTops = {239, 272, 304, 334};
// The time the player's race took in these tests: 1:12:50.
constexpr TRaceTime kRaceTime{50, 12, 1};

// The player has won on the test track in kRaceTime against a best time of
// `bestTime`, and the race-over screen has just opened over the race; no frame
// of it has run.
TForm1& openRaceOver(testing_support::RaceGame& race, const TRaceTime& bestTime) {
  TForm1& form = race.form;
  form.Tracks[0].BestTime = bestTime;
  form.EnterScreen(gsRace);
  form.Race.PlayerCar->FinishPlace = 1;
  form.Race.Results[1].CarId = 100;
  form.Race.Results[1].Time = kRaceTime;
  form.Race.PlayerFinished = true;
  form.EnterScreen(gsRaceOver);
  return form;
}

// The near-white pixels of the text in a row's band; the panel behind is grey.
int rowTextPixels(const TForm1& form, int row) {
  const auto pixels = form.OmegaScreen1.ReadPixels();
  const int top = kRowTops[static_cast<std::size_t>(row)];
  int count = 0;
  for (int y = top; y < top + 20; ++y) {
    for (int x = 407; x < 567; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y * 800 + x)];
      if (((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0 && (p & 0xFF) > 0xC0)
        ++count;
    }
  }
  return count;
}

// The new-record picture, left of the time row and clear of its text.
bool newRecordShown(const TForm1& form) {
  return form.OmegaScreen1.PixelAt(345, 295) == testing_support::NewRecordColour;
}

TEST(RaceOver, TheRowsAppearOneByOneEverySeventyFrames) {
  testing_support::RaceGame race(testing_support::rectangleTrack());
  const TForm1& form = openRaceOver(race, NoTime);
  const auto& results = form.ScreenObject<TRaceOverScreen>(gsRaceOver);
  int framesRun = 0;
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE("row " + std::to_string(row + 1));
    // The row comes with the frame whose count is 70 times its number; the
    // frame counted 0 is the first.
    const int due = 70 * (row + 1);
    race.game.frames(due - framesRun);
    framesRun = due;
    EXPECT_EQ(results.ResultStage(), row);
    EXPECT_EQ(rowTextPixels(form, row), 0) << "one frame early";
    race.game.frame();
    ++framesRun;
    EXPECT_EQ(results.ResultStage(), row + 1);
    EXPECT_GT(rowTextPixels(form, row), 5);
    for (int later = row + 1; later < 4; ++later)
      EXPECT_EQ(rowTextPixels(form, later), 0) << "row " << later + 1 << " is not due yet";
  }
  race.game.frames(100);
  EXPECT_EQ(results.ResultStage(), 4) << "four rows and no more";
}

TEST(RaceOver, ANewRecordShowsOnlyForATimeThatBeatsTheBest) {
  struct Case {
    const char* what;
    TRaceTime best;
    bool record;
  };
  const Case cases[] = {
      {"no best time yet", NoTime, true},
      {"a hundredth faster than the best", {51, 12, 1}, true},
      {"as fast as the best", kRaceTime, false},
      {"a hundredth slower than the best", {49, 12, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::RaceGame race(testing_support::rectangleTrack());
    const TForm1& form = openRaceOver(race, c.best);
    // Never before the time row is out, at frame 140.
    race.game.frames(140);
    EXPECT_FALSE(newRecordShown(form));
    race.game.frame();
    EXPECT_EQ(newRecordShown(form), c.record);
    race.game.frames(50);
    EXPECT_EQ(newRecordShown(form), c.record) << "it stays";
  }
}

}  // namespace

// From the frame in which the player crosses the line for the last time to the
// race-over screen: 150 frames, the race going on behind.
TEST(RaceFinish, TheResultsOpenExactly150FramesAfterThePlayersFinish) {
  car_testing::HeadlessRace race({0, 4, 1, 1, car_testing::LoopTrack{1200, 700, 240, 500}});
  TForm1& form = race.form();
  race.run(true, [&] { return form.Race.PlayerFinished; });
  ASSERT_TRUE(form.Race.PlayerFinished);
  ASSERT_EQ(form.CurrentScreen, gsRace);
  const int frames = race.run(true, [&] { return form.CurrentScreen != gsRace; });
  EXPECT_EQ(form.CurrentScreen, gsRaceOver);
  EXPECT_EQ(frames, 150);
}
