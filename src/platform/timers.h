#pragma once
// Timing: the frame timer TOmegaTimer and the interval timer TTimer. Both are
// polled by the message loop on the main thread, between events, so no thread
// ever touches game state. Times are seconds on a monotonic clock.
#include <cstdint>
#include <functional>
#include <optional>

namespace platform {
// Seconds since an arbitrary start, from the high-resolution counter.
double monotonicSeconds();
}  // namespace platform

// Raises one frame at a time, at most `TargetFps` a second, with no catching
// up: a slow frame simply delays the next one. The loop sleeps until a frame
// is due, so waiting costs no processor time.
class TOmegaTimer {
 public:
  bool Enabled = false;
  int TargetFps = 90;
  std::function<void()> OnTimer;

  // True when a frame is due at `now`; marks it as raised.
  bool TakeFrame(double now);
  // For a loop that is called at the display's rate rather than when a frame
  // is due (the browser's): the number of frames due at `now`, all marked as
  // raised, so that the game keeps its own rate whatever the display's. The
  // cadence holds across calls; when more than `most` are due (a stall, a
  // page in the background) `most` are raised and a new cadence starts.
  int TakeFrames(double now, int most);
  // Seconds until the next frame is due (0 when it is due now).
  double SecondsUntilDue(double now) const;
  double Period() const { return 1.0 / (TargetFps > 0 ? TargetFps : 90); }
  // When the frame last raised was due: the next is due one period after it.
  // A frame raised late keeps the cadence, so this can lie before the frame
  // began; a frame late by a whole period starts a new cadence at its own
  // start. None before the first frame (frames raised by hand).
  std::optional<double> FrameDue() const;

 private:
  double nextDue_ = -1.0;
};

// A timer of a fixed interval. Each elapsed interval is one tick: after a slow
// frame the missed ticks are delivered together (up to a limit), so a race
// clock counting ticks keeps real time.
class TTimer {
 public:
  int Interval = 1000;  // milliseconds
  std::function<void()> OnTimer;

  // Starts afresh (the first tick one interval after `now`) or stops.
  void SetEnabled(bool enabled, double now);
  void SetEnabled(bool enabled) { SetEnabled(enabled, platform::monotonicSeconds()); }
  bool Enabled() const { return enabled_; }
  // Stops a running timer where it stands, and runs it again from there:
  // the part of an interval gone before Hold counts after Resume, so that a
  // clock held and let go again loses no time. Resume runs only a timer that
  // was running when it was held.
  void Hold(double now);
  void Hold() { Hold(platform::monotonicSeconds()); }
  void Resume(double now);
  void Resume() { Resume(platform::monotonicSeconds()); }

  // Number of ticks due at `now`; consumes them.
  int TakeTicks(double now);
  double SecondsUntilDue(double now) const;

  // After a stall longer than this many intervals (a suspended machine, a
  // window being dragged) the rest is dropped rather than replayed.
  static constexpr int kMaxCatchUp = 50;

 private:
  double dueTime(std::int64_t tick) const;

  bool enabled_ = false;
  // Held while running: how far past its last tick it stood.
  std::optional<double> held_;
  double start_ = 0.0;
  std::int64_t ticksTaken_ = 0;
};
