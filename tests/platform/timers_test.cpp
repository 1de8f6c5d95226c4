#include "platform/timers.h"

#include <gtest/gtest.h>

TEST(FrameTimer, RaisesAtMostNinetyFramesASecond) {
  TOmegaTimer timer;
  timer.Enabled = true;
  int frames = 0;
  // Polled every millisecond for two seconds.
  for (int ms = 0; ms < 2000; ++ms)
    frames += timer.TakeFrame(ms / 1000.0) ? 1 : 0;
  EXPECT_GE(frames, 178);
  EXPECT_LE(frames, 181);
}

TEST(FrameTimer, ASlowFrameIsNotCaughtUp) {
  TOmegaTimer timer;
  timer.Enabled = true;
  ASSERT_TRUE(timer.TakeFrame(0.0));
  // A frame that took half a second: one frame now, then the normal period.
  EXPECT_TRUE(timer.TakeFrame(0.5));
  EXPECT_FALSE(timer.TakeFrame(0.5));
  EXPECT_FALSE(timer.TakeFrame(0.505));
  EXPECT_TRUE(timer.TakeFrame(0.5 + 1.0 / 90));
  EXPECT_NEAR(timer.SecondsUntilDue(0.5 + 1.0 / 90), 1.0 / 90, 1e-9);
}

TEST(FrameTimer, DisabledRaisesNothing) {
  TOmegaTimer timer;
  EXPECT_FALSE(timer.TakeFrame(10.0));
}

TEST(IntervalTimer, CountsElapsedTicksAndDeliversMissedOnes) {
  TTimer timer;
  timer.Interval = 10;
  timer.SetEnabled(true, 0.0);
  EXPECT_EQ(timer.TakeTicks(0.009), 0);
  EXPECT_EQ(timer.TakeTicks(0.010), 1);
  EXPECT_EQ(timer.TakeTicks(0.0155), 0);
  // A 35 ms frame: the ticks at 20, 30 and 40 ms arrive together.
  EXPECT_EQ(timer.TakeTicks(0.0455), 3);
  int total = 4;
  for (int ms = 46; ms <= 1000; ++ms)
    total += timer.TakeTicks(ms / 1000.0);
  EXPECT_EQ(total, 100) << "one second is a hundred hundredths";
}

TEST(IntervalTimer, ALongStallIsNotReplayed) {
  TTimer timer;
  timer.Interval = 10;
  timer.SetEnabled(true, 0.0);
  EXPECT_EQ(timer.TakeTicks(30.0), TTimer::kMaxCatchUp);
  EXPECT_EQ(timer.TakeTicks(30.005), 0);
  EXPECT_EQ(timer.TakeTicks(30.0101), 1);
}

TEST(IntervalTimer, StoppedTimerKeepsNoBacklog) {
  TTimer timer;
  timer.Interval = 10;
  timer.SetEnabled(true, 0.0);
  timer.SetEnabled(false, 0.05);
  EXPECT_EQ(timer.TakeTicks(1.0), 0);
  timer.SetEnabled(true, 1.0);
  EXPECT_EQ(timer.TakeTicks(1.005), 0);
  EXPECT_EQ(timer.TakeTicks(1.0101), 1);
}
