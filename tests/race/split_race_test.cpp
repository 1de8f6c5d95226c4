// Friends racing at one keyboard, in the game itself: the main menu's number
// of players sets up a race of several player cars, each driven through its
// own player's keys; the screen is split into a view per player, each
// following its own car; and the results open once every player is in, each
// player's car under its own row.
#include <gtest/gtest.h>

#include <array>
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
#include "support/virtual_pad.h"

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

// A player with a pad: the autopilot's actions pressed and let go on the
// pad's buttons, which reach the race through the pad's owner's bindings.
class PadAutopilot {
 public:
  PadAutopilot(TForm1& form, int seat, testing_support::VirtualPad& pad)
      : pad_(pad), pilot_(form.Race, seat) {}

  void press() {
    const TCarInput wanted = pilot_.Step();
    const struct {
      TCarAction action;
      SDL_GameControllerButton button;
    } buttons[] = {
        {TCarAction::Accelerate, SDL_CONTROLLER_BUTTON_A},
        {TCarAction::SteerLeft, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
        {TCarAction::SteerRight, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
        {TCarAction::Handbrake, SDL_CONTROLLER_BUTTON_X},
    };
    for (const auto& b : buttons) {
      const bool held = wanted.Held(b.action);
      if (held != held_[static_cast<std::size_t>(b.action)])
        held ? pad_.press(b.button) : pad_.release(b.button);
      held_[static_cast<std::size_t>(b.action)] = held;
    }
    // The brake is the left trigger.
    const bool brake = wanted.Held(TCarAction::Brake);
    if (brake != held_[static_cast<std::size_t>(TCarAction::Brake)])
      pad_.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, brake ? 32767 : 0);
    held_[static_cast<std::size_t>(TCarAction::Brake)] = brake;
  }

 private:
  testing_support::VirtualPad& pad_;
  TAutopilot pilot_;
  std::array<bool, CarActionCount> held_{};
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

TEST_F(SplitRace, FourPlayersWithPadsAndKeysRaceToTheResults) {
  // Three pads plugged in: the first is the first player's, the next two the
  // third's and the fourth's; the second player drives on W A S D.
  game.start();
  std::vector<std::unique_ptr<testing_support::VirtualPad>> pads;
  for (int i = 0; i < 3; ++i) {
    pads.push_back(std::make_unique<testing_support::VirtualPad>());
    game.pumpEvents();
  }
  ASSERT_EQ(game.application().Pads().openCount(), 3);
  form().RacePlayers = 4;
  game.openRace(0, 0, [](TTrackInfo& track) { track.Laps = 1; });
  TRaceWorld& race = form().Race;
  ASSERT_EQ(race.Players().size(), 4u);
  PadAutopilot first(form(), 0, *pads[0]);
  KeysAutopilot second(form(), 1);
  PadAutopilot third(form(), 2, *pads[1]);
  PadAutopilot fourth(form(), 3, *pads[2]);

  int frames = 0;
  while (form().CurrentScreen == gsRace && frames < 15000) {
    first.press();
    second.press();
    third.press();
    fourth.press();
    game.frame();
    ++frames;
    if (frames == 200)
      keepShot("split_four_lights.png");
    if (frames == 900)
      keepShot("split_four_midrace.png");
  }
  EXPECT_EQ(form().CurrentScreen, gsRaceOver) << "after " << frames << " frames";
  ASSERT_TRUE(race.EveryPlayerFinished());
  for (int seat = 0; seat < 4; ++seat) {
    const TPlayer& car = *race.Players()[static_cast<std::size_t>(seat)];
    ASSERT_GE(car.FinishPlace, 1) << "seat " << seat;
    EXPECT_EQ(race.Results[static_cast<std::size_t>(car.FinishPlace)].CarId, playerCarIdOf(seat));
    EXPECT_NE(hundredthsOf(car.BestLap), NoTimeHundredths) << "seat " << seat;
  }
  // Every player's keys are in the replay, under the player's seat.
  const TReplay replay = race.Recording();
  std::array<bool, 4> seen{};
  for (const TReplayRecord& record : replay.Records) {
    if (record.Kind == TReplayRecordKind::Keys && record.Seat < seen.size())
      seen[record.Seat] = true;
  }
  EXPECT_EQ(seen, (std::array<bool, 4>{true, true, true, true}));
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
