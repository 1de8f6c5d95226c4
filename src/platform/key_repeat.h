#pragma once
// A direction key held down in a menu steps again and again, the way a
// player expects of a list: a short press steps once, as it is let go (menu
// keys act on their release); held, the key steps after FirstDelay frames and
// then every Interval frames, and is then let go without a step of its own.
// Frames are counted at the game's 90 a second.
namespace platform {

class KeyRepeat {
 public:
  static constexpr int FirstDelay = 36;  // 400 ms
  static constexpr int Interval = 11;    // about 120 ms

  // Forgets the key's hold: a new screen starts counting afresh.
  void reset() { *this = KeyRepeat{}; }
  // One frame; `held`: the key is down now; `releaseWaiting`: its release
  // has not been seen yet. A key that is neither starts afresh.
  void frame(bool held, bool releaseWaiting);
  // Whether the key steps now, taking the step; `released`: its release
  // waits to be seen (the caller consumes it).
  bool takeStep(bool released);

 private:
  int heldFrames_ = 0;
  bool due_ = false;
  bool repeated_ = false;
};

}  // namespace platform
