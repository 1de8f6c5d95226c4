#include "platform/timers.h"

#include <algorithm>
#include <cmath>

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

TEST(FrameTimer, FrameDueKeepsTheCadenceOfLateFrames) {
  TOmegaTimer timer;
  timer.Enabled = true;
  EXPECT_FALSE(timer.FrameDue().has_value()) << "no frame raised yet";
  const double period = 1.0 / 90;
  struct Step {
    double now;
    double due;
  };
  // On time; 4 ms late (the cadence holds); a whole period late (a new
  // cadence from the frame's own start).
  const Step steps[] = {{0.0, 0.0}, {period + 0.004, period}, {4 * period, 4 * period}};
  for (const Step& step : steps) {
    ASSERT_TRUE(timer.TakeFrame(step.now));
    ASSERT_TRUE(timer.FrameDue().has_value());
    EXPECT_NEAR(*timer.FrameDue(), step.due, 1e-9) << step.now;
  }
}

// A race paused again and again: a clock that started afresh after each
// pause lost the part of a hundredth gone before it, and fell behind.
TEST(IntervalTimer, AHeldTimerLosesNoTimeWhenItRunsAgain) {
  TTimer timer;
  timer.Interval = 10;
  timer.SetEnabled(true, 0.0);
  double now = 0.0;
  double running = 0.0;
  int ticks = 0;
  for (int pause = 0; pause < 100; ++pause) {
    // 37 ms of race, taken a millisecond at a time, then a second's pause.
    for (int ms = 1; ms <= 37; ++ms)
      ticks += timer.TakeTicks(now + ms / 1000.0);
    now += 0.037;
    running += 0.037;
    timer.Hold(now);
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(timer.TakeTicks(now + 0.5), 0) << "held";
    now += 1.0;
    timer.Resume(now);
    EXPECT_TRUE(timer.Enabled());
  }
  EXPECT_EQ(ticks, static_cast<int>(running * 100 + 1e-6));
}

TEST(IntervalTimer, HoldAndResume) {
  struct Case {
    const char* what;
    bool running;           // running when held
    double takenAt;         // ticks taken last at
    bool stoppedWhileHeld;  // SetEnabled(false) between Hold and Resume
    int ticksAfterResume;   // at Resume + 1 ms
  };
  const Case cases[] = {
      {"7 ms past its third tick: 4 ms to go", true, 0.037, false, 0},
      {"ticks due and not taken are owed", true, 0.0, false, 3},
      {"a stopped timer stays stopped", false, 0.0, false, 0},
      {"stopping a held timer forgets it", true, 0.037, true, 0},
  };
  for (const Case& c : cases) {
    TTimer timer;
    timer.Interval = 10;
    timer.SetEnabled(true, 0.0);
    timer.TakeTicks(c.takenAt);
    if (!c.running)
      timer.SetEnabled(false, 0.037);
    timer.Hold(0.037);
    if (c.stoppedWhileHeld)
      timer.SetEnabled(false, 0.5);
    timer.Resume(1.0);
    const bool runs = c.running && !c.stoppedWhileHeld;
    EXPECT_EQ(timer.Enabled(), runs) << c.what;
    EXPECT_EQ(timer.TakeTicks(1.001), c.ticksAfterResume) << c.what;
    if (runs) {
      EXPECT_EQ(timer.TakeTicks(1.0035), 1) << c.what << ": the interval ends 3 ms after Resume";
    }
  }
}

// The browser calls the loop at the display's rate: every frame of the
// game's 90 a second that fell due by a call is raised by it, whatever that
// rate, and never more than the frames due since the last call.
TEST(FrameTimer, FramesAtTheDisplaysRateKeepTheGamesRate) {
  for (const double displayHz : {60.0, 144.0, 30.0, 90.0, 59.94}) {
    TOmegaTimer timer;
    timer.Enabled = true;
    int frames = 0;
    int most = 0;
    const int calls = static_cast<int>(displayHz * 2);
    for (int call = 0; call < calls; ++call) {
      const int raised = timer.TakeFrames(call / displayHz, 8);
      most = std::max(most, raised);
      frames += raised;
    }
    const double last = (calls - 1) / displayHz;
    EXPECT_EQ(frames, static_cast<int>(std::floor(last * 90 + 1e-6)) + 1) << displayHz << " Hz";
    EXPECT_LE(most, static_cast<int>(std::ceil(90.0 / displayHz - 1e-6))) << displayHz << " Hz";
  }
}

TEST(FrameTimer, TakeFramesDropsAStallAndStartsANewCadence) {
  const double period = 1.0 / 90;
  TOmegaTimer timer;
  EXPECT_EQ(timer.TakeFrames(0.0, 4), 0) << "disabled";
  timer.Enabled = true;
  EXPECT_EQ(timer.TakeFrames(0.0, 4), 1) << "the first frame at once";
  EXPECT_EQ(timer.TakeFrames(0.5 * period, 4), 0);
  EXPECT_EQ(timer.TakeFrames(3 * period, 4), 3) << "frames 1, 2 and 3 were due";
  EXPECT_NEAR(*timer.FrameDue(), 3 * period, 1e-9) << "the cadence holds";
  // A page left in the background for a second: four frames, then a new
  // cadence from there.
  EXPECT_EQ(timer.TakeFrames(1.0, 4), 4);
  EXPECT_NEAR(*timer.FrameDue(), 1.0, 1e-9);
  EXPECT_EQ(timer.TakeFrames(1.0 + 0.5 * period, 4), 0);
  EXPECT_EQ(timer.TakeFrames(1.0 + period, 4), 1);
  EXPECT_EQ(timer.TakeFrames(5.0, 0), 0) << "none asked for";
}
