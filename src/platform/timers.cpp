#include "platform/timers.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace platform {

double monotonicSeconds() {
  static const Uint64 frequency = SDL_GetPerformanceFrequency();
  static const Uint64 start = SDL_GetPerformanceCounter();
  return static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(frequency);
}

}  // namespace platform

bool TOmegaTimer::TakeFrame(double now) {
  if (!Enabled)
    return false;
  if (nextDue_ >= 0.0 && now < nextDue_)
    return false;
  // Frames keep their cadence while they are on time; a late frame starts a
  // new cadence instead of hurrying to catch up.
  nextDue_ = nextDue_ < 0.0 ? now + Period() : nextDue_ + Period();
  if (nextDue_ <= now)
    nextDue_ = now + Period();
  return true;
}

int TOmegaTimer::TakeFrames(double now, int most) {
  if (!Enabled || most <= 0)
    return 0;
  if (nextDue_ < 0.0) {
    nextDue_ = now + Period();
    return 1;
  }
  // How many periods `now` lies past the next frame. A frame due a rounding
  // after `now` is due now: display frames that fall on the game's own (a
  // 30 or 90 Hz display) raise the same number each.
  const double behind = (now - nextDue_) / Period() + 1e-6;
  if (behind < 0.0)
    return 0;
  const double due = std::floor(behind) + 1.0;
  if (due > most) {
    nextDue_ = now + Period();
    return most;
  }
  nextDue_ += due * Period();
  return static_cast<int>(due);
}

std::optional<double> TOmegaTimer::FrameDue() const {
  if (nextDue_ < 0.0)
    return std::nullopt;
  return nextDue_ - Period();
}

double TOmegaTimer::SecondsUntilDue(double now) const {
  if (nextDue_ < 0.0)
    return 0.0;
  return std::max(0.0, nextDue_ - now);
}

// Tick k is due at start + k intervals: counting from one start keeps rounding
// from drifting the clock over a long race.
void TTimer::SetEnabled(bool enabled, double now) {
  if (enabled && !enabled_) {
    start_ = now;
    ticksTaken_ = 0;
  }
  enabled_ = enabled;
  held_.reset();
}

void TTimer::Hold(double now) {
  if (!enabled_)
    return;
  // Ticks due but not yet taken are owed too, up to the catch-up limit.
  const double interval = std::max(1, Interval) / 1000.0;
  held_ = std::clamp(now - dueTime(ticksTaken_), 0.0, kMaxCatchUp * interval);
  enabled_ = false;
}

void TTimer::Resume(double now) {
  if (!held_)
    return;
  start_ = now - *held_;
  ticksTaken_ = 0;
  enabled_ = true;
  held_.reset();
}

double TTimer::dueTime(std::int64_t tick) const {
  return start_ + static_cast<double>(tick) * std::max(1, Interval) / 1000.0;
}

int TTimer::TakeTicks(double now) {
  if (!enabled_ || now < dueTime(ticksTaken_ + 1))
    return 0;
  const double interval = std::max(1, Interval) / 1000.0;
  const auto elapsed = static_cast<std::int64_t>((now - start_) / interval);
  auto ticks = elapsed - ticksTaken_;
  if (ticks > kMaxCatchUp) {
    // Drop the rest and count on from now.
    start_ = now;
    ticksTaken_ = 0;
    return kMaxCatchUp;
  }
  ticksTaken_ = elapsed;
  return static_cast<int>(ticks);
}

double TTimer::SecondsUntilDue(double now) const {
  if (!enabled_)
    return 1.0;
  return std::max(0.0, dueTime(ticksTaken_ + 1) - now);
}
