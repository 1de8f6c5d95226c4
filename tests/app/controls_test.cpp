/*
 * Checks how TControls turns two key tables, one of keys held and one of keys let go, into a car's
 * input bits and race actions, and how it then clears only what was acted on. Actions are bound to
 * keys one by one, so rebinding an action moves it to the new key. CarInput only reads the tables;
 * TakeActedOn and TakeRaceAction take releases out of them. Players without keys read their own
 * pad's keys, and padOwnerOf hands the pads out.
 */
#include "app/controls.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the event code: both tables change only through the platform calls.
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
  // Left was pressed and let go, so it shows only in the released half. Space was never pressed,
  // yet its release alone sets its bit. Held keys fill the low bits; releases set the same bits
  // shifted up by ReleasedShift.
  const TCarInput input = controls.CarInput(keys.down, keys.released);
  EXPECT_EQ(input.Bits,
            replay_keys::Up | replay_keys::Control |
                ((replay_keys::Left | replay_keys::Space) << replay_keys::ReleasedShift));
}

TEST(Controls, ACarActionFollowsItsKeyWhereverItIsBound) {
  TControls controls;
  // Only Accelerate is rebound, and nothing else reads Up here, so the input stays empty.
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
  // The same input as both given and acted on tells TakeActedOn that the car used nothing.
  controls.TakeActedOn(waiting, waiting, keys.down, keys.released);
  EXPECT_TRUE(keys.released[vk::Left]);
}

TEST(Controls, ARaceActionTakesTheReleasesOfAllItsKeys) {
  const TControls controls;
  Keys keys;
  keys.release(vk::F1);
  keys.release(vk::KeyP);
  keys.release(vk::KeyG);
  // By default F1, P and G are none of Leave's keys. Pause's keys include F1 and P, and one call
  // takes both releases.
  EXPECT_FALSE(controls.TakeRaceAction(TRaceAction::Leave, keys.released));
  EXPECT_TRUE(controls.TakeRaceAction(TRaceAction::Pause, keys.released));
  EXPECT_FALSE(keys.released[vk::F1]);
  EXPECT_FALSE(keys.released[vk::KeyP]);
  EXPECT_FALSE(controls.TakeRaceAction(TRaceAction::Pause, keys.released));
  EXPECT_TRUE(keys.released[vk::KeyG]) << "another action's key is left alone";
  EXPECT_TRUE(controls.TakeRaceAction(TRaceAction::Ghost, keys.released));
}

// A player without keys (the third and fourth drive with pads alone) drives
// through the pad's own keys: held, let go, taken when the car acted on
// them, and a race action's too. Another player's pad keys are not its own.
TEST(Controls, APlayerWithoutKeysDrivesThroughItsPadsOwnKeys) {
  // Player indexes count from zero, so 2 is the third player. PadDrivingKey gives the key that
  // player's action reads for a pad part, or 0 if the part has no action.
  const TControls third = defaultControls(2);
  const auto padKey = [](int pad, TControlAction action) {
    return vk::padActionKey(static_cast<std::size_t>(pad), static_cast<std::size_t>(action));
  };
  EXPECT_EQ(third.PadDrivingKey(TPadPart::RightTrigger, 2), padKey(2, TControlAction::Accelerate));
  EXPECT_EQ(third.PadDrivingKey(TPadPart::StartButton, 2), padKey(2, TControlAction::Pause));
  EXPECT_EQ(third.PadDrivingKey(TPadPart::LeftShoulder, 2), 0) << "a part that does nothing";
  EXPECT_EQ(TControls{}.PadDrivingKey(TPadPart::RightTrigger, 0), vk::Up)
      << "a player with a key: the pad stands for it";

  Keys keys;
  keys.press(padKey(2, TControlAction::Accelerate));
  keys.press(padKey(2, TControlAction::SteerLeft));
  keys.release(padKey(2, TControlAction::SteerLeft));
  // Pad 3 is the fourth player's, so its brake must not reach the third player's car.
  keys.press(padKey(3, TControlAction::Brake));
  const TCarInput input = third.CarInput(keys.down, keys.released, 2);
  // Accelerate is held. SteerLeft was pressed and let go, so only its release bit is set.
  EXPECT_EQ(input.Bits, replay_keys::Up | (replay_keys::Left << replay_keys::ReleasedShift));
  EXPECT_EQ(third.CarInput(keys.down, keys.released, 3).Bits, replay_keys::Down)
      << "the fourth player's pad drives the fourth player's car";
  third.TakeActedOn(input, input.AfterDriving(), keys.down, keys.released, 2);
  EXPECT_FALSE(keys.released[padKey(2, TControlAction::SteerLeft)]);
  EXPECT_TRUE(keys.down[padKey(2, TControlAction::Accelerate)]);

  keys.release(padKey(2, TControlAction::Pause));
  // Index 3 reads only pad 3's keys, so this Pause release is left for index 2.
  EXPECT_FALSE(third.TakeRaceAction(TRaceAction::Pause, keys.released, 3));
  EXPECT_TRUE(third.TakeRaceAction(TRaceAction::Pause, keys.released, 2));
  EXPECT_FALSE(keys.released[padKey(2, TControlAction::Pause)]);
}

// padOwnerOf gives a pad's player, or -1 for none. With three players, pad 1 goes to player 2 and
// pad 2 to player 1. With four, pads 1, 2 and 3 go to players 2, 3 and 1.
TEST(Controls, PadsGoToTheFirstPlayerThenThePlayersWithoutKeys) {
  const struct {
    int players;
    std::vector<int> owners;  // of pads 0, 1, 2, 3
  } cases[] = {
      {1, {0, -1, -1, -1}},
      {2, {0, 1, -1, -1}},
      {3, {0, 2, 1, -1}},
      {4, {0, 2, 3, 1}},
  };
  for (const auto& c : cases) {
    for (std::size_t pad = 0; pad < c.owners.size(); ++pad)
      EXPECT_EQ(padOwnerOf(pad, c.players), c.owners[pad]) << c.players << " players, pad " << pad;
  }
}
