#pragma once
// A colour or alpha value as the drawing calls keep it (an int, which a fade
// can push past either end) turned into one of SDL's 8-bit channels: clamped,
// never wrapped, so an overshooting fade stays at black or at full strength.
#include <SDL.h>

#include <algorithm>

namespace platform {

inline Uint8 colorChannel(int value) {
  return static_cast<Uint8>(std::clamp(value, 0, 255));
}

}  // namespace platform
