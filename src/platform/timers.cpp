#include "platform/timers.h"

#include <SDL.h>

#include <algorithm>

namespace platform {

double monotonicSeconds() {
  static const Uint64 frequency = SDL_GetPerformanceFrequency();
  static const Uint64 start = SDL_GetPerformanceCounter();
  return static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(frequency);
}

}  // namespace platform

bool TOmegaTimer::TakeFrame(double now) {
  if (!Enabled) return false;
  if (nextDue_ >= 0.0 && now < nextDue_) return false;
  // Frames keep their cadence while they are on time; a late frame starts a
  // new cadence instead of hurrying to catch up.
  nextDue_ = nextDue_ < 0.0 ? now + Period() : nextDue_ + Period();
  if (nextDue_ <= now) nextDue_ = now + Period();
  return true;
}

double TOmegaTimer::SecondsUntilDue(double now) const {
  if (nextDue_ < 0.0) return 0.0;
  return std::max(0.0, nextDue_ - now);
}

void TTimer::SetEnabled(bool enabled, double now) {
  if (enabled && !enabled_) nextDue_ = now + Interval / 1000.0;
  enabled_ = enabled;
}

int TTimer::TakeTicks(double now) {
  if (!enabled_ || now < nextDue_) return 0;
  const double interval = std::max(1, Interval) / 1000.0;
  int ticks = 1 + static_cast<int>((now - nextDue_) / interval);
  nextDue_ += ticks * interval;
  if (ticks > kMaxCatchUp) {
    ticks = kMaxCatchUp;
    nextDue_ = now + interval;
  }
  return ticks;
}

double TTimer::SecondsUntilDue(double now) const {
  if (!enabled_) return 1.0;
  return std::max(0.0, nextDue_ - now);
}
