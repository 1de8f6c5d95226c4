#pragma once
// A driver for the player's car that uses the keys like a player: once a
// frame, before the frame runs, it presses and lets go of the car's actions
// on the input the last frame left, as a player's key events would, so the
// car is driven by the same keyboard step as in a real race. It follows the track's waypoints,
// brakes for bends, and backs out when it is stuck against something.
#include <cstdint>

#include "race/car_input.h"

class TRaceState;

class TAutopilot {
 public:
  // Drives the car of the player in `seat` (0 the first player).
  explicit TAutopilot(TRaceState& world, std::int32_t seat = 0);

  // This frame's input, chosen from the player's car and the waypoints.
  // What the last frame left while there is no player's car; every action
  // let go once the car's controls are off.
  TCarInput Step();

  // The waypoint it drives to, 1 to the waypoint count.
  std::int32_t TargetWaypoint() const { return target_; }

 private:
  void advanceTarget();
  // Presses or lets go of an action, sending only the changes.
  void hold(TCarAction action, bool down);
  void releaseAll();

  TRaceState& world_;
  std::int32_t seat_ = 0;
  // The input being chosen this frame.
  TCarInput input_;
  std::int32_t target_ = 1;
  // Frames spent nearly standing while trying to drive.
  int stuckFrames_ = 0;
  // Frames left of backing out.
  int reverseFrames_ = 0;
  // Which way to turn while backing out: +1 right, -1 left.
  int reverseTurn_ = 1;
};
