// Friends racing at one keyboard, in the game itself: the main menu's number
// of players sets up a race of several player cars, each driven through its
// own player's keys; the screen is split into a view per player, each
// following its own car; and the results open once every player is in, each
// player's car under its own row.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/form.h"
#include "app/screen_race.h"
#include "cars/autopilot.h"
#include "cars/player.h"
#include "platform/screen.h"
#include "race/lap_rules.h"
#include "support/headless_game.h"

namespace {

// A player at the keys: an autopilot chooses the car's actions, and they are
// pressed and let go on that player's own keys, as a person would.
class KeysAutopilot {
 public:
  KeysAutopilot(TForm1& form, int seat) : form_(form), seat_(seat), pilot_(form.Race, seat) {}

  void press() {
    const TCarInput wanted = pilot_.Step();
    const TControls& controls = form_.PlayerControls[static_cast<std::size_t>(seat_)];
    for (int i = 0; i < CarActionCount; ++i) {
      const auto action = static_cast<TCarAction>(i);
      const std::uint16_t key = controls.CarKeys[static_cast<std::size_t>(i)];
      if (key == 0 || key >= form_.KeysDown.size())
        continue;
      if (wanted.Held(action) && !form_.KeysDown[key])
        form_.FormKeyDown(key);
      if (!wanted.Held(action) && form_.KeysDown[key])
        form_.FormKeyUp(key);
    }
  }

 private:
  TForm1& form_;
  int seat_;
  TAutopilot pilot_;
};

std::uint32_t pixelAt(const std::vector<std::uint32_t>& pixels, int x, int y) {
  return pixels[static_cast<std::size_t>(y * ScreenWidth + x)];
}

class SplitRace : public ::testing::Test {
 protected:
  void openRace(int players) {
    game.start();
    form().RacePlayers = players;
    game.openRace(0, 0, [](TTrackInfo& track) { track.Laps = 1; });
  }
  TForm1& form() { return game.form(); }
  // Keeps a picture of the screen where VANTORIX_SHOTS names a folder.
  void keepShot(const char* name) {
    if (const char* folder = std::getenv("VANTORIX_SHOTS"))
      form().OmegaScreen1.SavePng(std::filesystem::path(folder) / name);
  }

  testing_support::HeadlessGame game{testing_support::GameSetup{4321, true, false, {}}};
};

TEST_F(SplitRace, TwoPlayersAtOneKeyboardRaceToTheResults) {
  openRace(2);
  TRaceWorld& race = form().Race;
  ASSERT_EQ(race.Players().size(), 2u);
  std::vector<std::unique_ptr<KeysAutopilot>> players;
  for (int seat = 0; seat < 2; ++seat)
    players.push_back(std::make_unique<KeysAutopilot>(form(), seat));
  const double secondStart = race.Players()[1]->CentreX() - race.WorldOffsetX;

  // The start lights, in both views.
  for (int frame = 0; frame < 200; ++frame)
    game.frame();
  keepShot("split_lights.png");
  const std::vector<std::uint32_t> lights = form().OmegaScreen1.ReadPixels();
  // The border between the two views is the dark line down the middle.
  for (const int y : {10, 300, 590})
    EXPECT_EQ(pixelAt(lights, 399, y) & 0xFFFFFFu, 0x141414u) << "y " << y;

  int frames = 0;
  while (form().CurrentScreen == gsRace && frames < 12000) {
    for (auto& player : players)
      player->press();
    game.frame();
    ++frames;
    if (frames == 700)
      keepShot("split_midrace.png");
  }
  EXPECT_EQ(form().CurrentScreen, gsRaceOver) << "after " << frames << " frames";
  EXPECT_GT(std::abs(race.Players()[1]->CentreX() - race.WorldOffsetX - secondStart), 100.0)
      << "the second player's car was driven by its own keys";
  // Both in, each under its own row.
  ASSERT_TRUE(race.EveryPlayerFinished());
  for (int seat = 0; seat < 2; ++seat) {
    const TPlayer& car = *race.Players()[static_cast<std::size_t>(seat)];
    ASSERT_GE(car.FinishPlace, 1);
    EXPECT_EQ(race.Results[static_cast<std::size_t>(car.FinishPlace)].CarId, playerCarIdOf(seat));
  }
}

TEST(SplitViews, TheViewsOfEachFieldOfPlayers) {
  const struct {
    int players;
    bool stacked;
    std::vector<TViewRect> views;
  } cases[] = {
      {1, false, {{0, 0, 800, 600}}},
      {2, false, {{0, 0, 399, 600}, {401, 0, 399, 600}}},
      {2, true, {{0, 0, 800, 299}, {0, 301, 800, 299}}},
      {3, false, {{0, 0, 399, 299}, {401, 0, 399, 299}, {0, 301, 399, 299}}},
      {4, true, {{0, 0, 399, 299}, {401, 0, 399, 299}, {0, 301, 399, 299}, {401, 301, 399, 299}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(splitViewRects(c.players, c.stacked), c.views) << c.players << " players";
}

}  // namespace
