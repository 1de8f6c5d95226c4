#include "platform/key_repeat.h"

#include <gtest/gtest.h>

#include <vector>

using platform::KeyRepeat;

namespace {

// The frames (counted from 1) in which a key held for `heldFrames` frames and
// then let go steps, the release being seen in the frame after the last held.
std::vector<int> stepsOfAHold(int heldFrames) {
  KeyRepeat repeat;
  std::vector<int> steps;
  for (int frame = 1; frame <= heldFrames + 1; ++frame) {
    const bool held = frame <= heldFrames;
    const bool released = frame == heldFrames + 1;
    repeat.frame(held, released);
    if (repeat.takeStep(released))
      steps.push_back(frame);
  }
  return steps;
}

}  // namespace

TEST(KeyRepeat, AShortPressStepsOnceAsItIsLetGo) {
  EXPECT_EQ(stepsOfAHold(1), std::vector<int>{2});
  EXPECT_EQ(stepsOfAHold(KeyRepeat::FirstDelay - 1), std::vector<int>{KeyRepeat::FirstDelay});
}

TEST(KeyRepeat, AHeldKeyStepsAfterADelayAndThenAtItsRateButNotAsItIsLetGo) {
  const int first = KeyRepeat::FirstDelay;
  const int every = KeyRepeat::Interval;
  EXPECT_EQ(stepsOfAHold(first), std::vector<int>{first});
  EXPECT_EQ(stepsOfAHold(first + 2 * every + 5),
            (std::vector<int>{first, first + every, first + 2 * every}));
  // 400 ms, then about 120 ms, at 90 frames a second.
  EXPECT_EQ(first * 1000 / 90, 400);
  EXPECT_NEAR(every * 1000.0 / 90, 120.0, 5.0);
}

TEST(KeyRepeat, AStepNotTakenWaitsAndATapAfterAHoldStepsAgain) {
  KeyRepeat repeat;
  for (int frame = 0; frame < KeyRepeat::FirstDelay + 3; ++frame)
    repeat.frame(true, false);
  EXPECT_TRUE(repeat.takeStep(false)) << "due since three frames";
  EXPECT_FALSE(repeat.takeStep(false)) << "once";
  // Let go while the screen looked elsewhere: the release was never seen.
  repeat.frame(false, false);
  repeat.frame(true, false);
  repeat.frame(false, true);
  EXPECT_TRUE(repeat.takeStep(true)) << "a new short press";
}

TEST(KeyRepeat, ResetForgetsAHold) {
  KeyRepeat repeat;
  for (int frame = 0; frame < KeyRepeat::FirstDelay; ++frame)
    repeat.frame(true, false);
  repeat.reset();
  EXPECT_FALSE(repeat.takeStep(false));
  repeat.frame(false, true);
  EXPECT_TRUE(repeat.takeStep(true)) << "the hold before the reset no longer counts";
}
