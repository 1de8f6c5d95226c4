/*
 * Counts the frames a menu key is held and decides when it steps.
 */
#include "platform/key_repeat.h"

namespace platform {

void KeyRepeat::frame(bool held, bool releaseWaiting) {
  if (!held) {
    if (!releaseWaiting)
      reset();
    heldFrames_ = 0;
    return;
  }
  ++heldFrames_;
  // Held from its first frame, the key steps on frames 36, 47, 58 and so on.
  if (heldFrames_ >= FirstDelay && (heldFrames_ - FirstDelay) % Interval == 0) {
    due_ = true;
    repeated_ = true;
  }
}

bool KeyRepeat::takeStep(bool released) {
  if (released) {
    // A release steps only if no repeat fired during the hold.
    const bool step = !repeated_;
    reset();
    return step;
  }
  const bool step = due_;
  due_ = false;
  return step;
}

}  // namespace platform
