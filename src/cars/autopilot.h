#pragma once
// A driver for the player's car that uses the keyboard like a player: once a
// frame, before the frame runs, it presses and releases the arrow keys on the
// race world's key tables as the key events do, so the car is driven by the
// same keyboard step as in a real race. It follows the track's waypoints, brakes
// for bends, and backs out when it is stuck against something.
#include <cstdint>

class TRaceWorld;

class TAutopilot {
 public:
  explicit TAutopilot(TRaceWorld& world);

  // Chooses this frame's keys from the player's car and the waypoints. Does
  // nothing while there is no player's car; lets go of every key once the
  // car's controls are off.
  void Step();

  // The waypoint it drives to, 1 to the waypoint count.
  std::int32_t TargetWaypoint() const { return target_; }

 private:
  void advanceTarget();
  // Presses or lets go of a key, sending only the changes.
  void hold(std::uint16_t key, bool down);
  void releaseAll();

  TRaceWorld& world_;
  std::int32_t target_ = 1;
  // Frames spent nearly standing while trying to drive.
  int stuckFrames_ = 0;
  // Frames left of backing out.
  int reverseFrames_ = 0;
  // Which way to turn while backing out: +1 right, -1 left.
  int reverseTurn_ = 1;
};
