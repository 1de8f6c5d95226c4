#include "app/controls.h"

#include <gtest/gtest.h>

namespace {

struct Keys {
  TKeyTable down{};
  TKeyTable released{};
  void press(std::uint16_t key) { platform::pressKey(down, key); }
  void release(std::uint16_t key) { platform::releaseKey(down, released, key); }
};

}  // namespace

TEST(Controls, TheDefaultsAreTheGamesKeys) {
  const TControls controls;
  Keys keys;
  keys.press(vk::Up);
  keys.press(vk::Control);
  keys.press(vk::Left);
  keys.release(vk::Left);
  keys.release(vk::Space);
  const TCarInput input = controls.CarInput(keys.down, keys.released);
  EXPECT_EQ(input.Bits,
            replay_keys::Up | replay_keys::Control |
                ((replay_keys::Left | replay_keys::Space) << replay_keys::ReleasedShift));
}

TEST(Controls, ACarActionFollowsItsKeyWhereverItIsBound) {
  TControls controls;
  controls.CarKeys[static_cast<std::size_t>(TCarAction::Accelerate)] = 'W';
  Keys keys;
  keys.press(vk::Up);
  EXPECT_EQ(controls.CarInput(keys.down, keys.released), TCarInput{})
      << "the arrow no longer drives";
  keys.press('W');
  EXPECT_TRUE(controls.CarInput(keys.down, keys.released).Held(TCarAction::Accelerate));
}

TEST(Controls, OnlyTheReleasesTheFrameActedOnLeaveTheTables) {
  const TControls controls;
  Keys keys;
  keys.press(vk::Up);
  keys.release(vk::Up);
  keys.press(vk::Up);
  keys.press(vk::Down);
  keys.release(vk::Right);
  keys.press(vk::Escape);
  keys.release(vk::Escape);
  const TCarInput given = controls.CarInput(keys.down, keys.released);
  // The car drove: every release was seen.
  controls.TakeActedOn(given, given.AfterDriving(), keys.down, keys.released);
  EXPECT_FALSE(keys.down[vk::Up]) << "pressed again after its release, it waits for a new press";
  EXPECT_FALSE(keys.released[vk::Up]);
  EXPECT_FALSE(keys.released[vk::Right]);
  EXPECT_TRUE(keys.down[vk::Down]);
  EXPECT_TRUE(keys.released[vk::Escape]) << "not a key of the car";

  // The car did not drive (before the start signal): the releases wait.
  keys.release(vk::Left);
  const TCarInput waiting = controls.CarInput(keys.down, keys.released);
  controls.TakeActedOn(waiting, waiting, keys.down, keys.released);
  EXPECT_TRUE(keys.released[vk::Left]);
}

TEST(Controls, ARaceActionTakesTheReleasesOfAllItsKeys) {
  const TControls controls;
  Keys keys;
  keys.release(vk::F1);
  keys.release(vk::KeyP);
  keys.release(vk::KeyG);
  EXPECT_FALSE(controls.TakeRaceAction(TRaceAction::Leave, keys.released));
  EXPECT_TRUE(controls.TakeRaceAction(TRaceAction::Pause, keys.released));
  EXPECT_FALSE(keys.released[vk::F1]);
  EXPECT_FALSE(keys.released[vk::KeyP]);
  EXPECT_FALSE(controls.TakeRaceAction(TRaceAction::Pause, keys.released));
  EXPECT_TRUE(keys.released[vk::KeyG]) << "another action's key is left alone";
  EXPECT_TRUE(controls.TakeRaceAction(TRaceAction::Ghost, keys.released));
}
