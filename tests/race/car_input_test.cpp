/*
 * Tests TCarInput, whose Bits keep each action's key as a held bit and, shifted by
 * replay_keys::ReleasedShift, as a released bit, in the replay files' layout. AfterDriving is the
 * per-frame step that consumes the releases.
 */
#include "race/car_input.h"

#include <gtest/gtest.h>

namespace {

constexpr TCarAction kAccelerate = TCarAction::Accelerate;
constexpr TCarAction kLeft = TCarAction::SteerLeft;

}  // namespace

TEST(CarInput, PressAndReleaseKeepTheReplayFilesBits) {
  TCarInput input;
  // Accelerate sets the Up bit and SecondHandbrake sets Control; a release clears the held bit and
  // sets its shifted released bit.
  input.Press(kAccelerate);
  input.Press(TCarAction::SecondHandbrake);
  EXPECT_EQ(input.Bits, replay_keys::Up | replay_keys::Control);
  input.Release(kAccelerate);
  EXPECT_FALSE(input.Held(kAccelerate));
  EXPECT_TRUE(input.Released(kAccelerate));
  EXPECT_EQ(input.Bits, replay_keys::Control | (replay_keys::Up << replay_keys::ReleasedShift));
}

TEST(CarInput, DrivingTakesEveryWaitingReleaseAndItsHold) {
  struct Case {
    const char* what;
    std::uint16_t before;
    std::uint16_t after;
  };
  constexpr int shift = replay_keys::ReleasedShift;
  const Case cases[] = {
      {"held keys stay held", replay_keys::Up | replay_keys::Left,
       replay_keys::Up | replay_keys::Left},
      {"a release is seen once", replay_keys::Up | (replay_keys::Left << shift), replay_keys::Up},
      // Let go and pressed again between two frames: the frame sees the
      // release, and the key counts as up until it is pressed once more.
      {"pressed again after a release", replay_keys::Left | (replay_keys::Left << shift), 0},
      {"every release at once", replay_keys::All & ~0x3F, 0},
      {"nothing", 0, 0},
  };
  for (const Case& c : cases) {
    // A key with a pending release loses both of its bits after driving, even if it is held again;
    // held keys without a release stay.
    EXPECT_EQ((TCarInput{c.before}.AfterDriving()), TCarInput{c.after}) << c.what;
  }
  // Press, release, press leaves the key both held and released, and driving clears it completely.
  TCarInput both;
  both.Press(kLeft);
  both.Release(kLeft);
  both.Press(kLeft);
  EXPECT_TRUE(both.Held(kLeft));
  EXPECT_TRUE(both.Released(kLeft));
  EXPECT_EQ(both.AfterDriving(), TCarInput{});
}
