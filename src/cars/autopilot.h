#pragma once
// A driver for the player's car that uses the keys like a player: once a
// frame, before the frame runs, it presses and lets go of the car's actions
// on the input the last frame left, as a player's key events would, so the
// car is driven by the same keyboard step as in a real race. It follows the track's waypoints,
// brakes for bends, and backs out when it is stuck against something.
#include <cstdint>

#include "race/car_input.h"

class TRaceState;

// How the autopilot drives: where it turns for the next waypoint, how much
// it lets the car slide, and where it brakes. The default figures are the
// autopilot the tests, the tools and the pinned races drive with, to the
// last bit; strongDriving() is a faster driver for the race statistics.
struct TAutopilotFigures {
  // A waypoint counts as reached inside a square of this half side.
  double Reached = 160.0;
  // Steering: no key inside this error (degrees), and no more key once the
  // direction of travel trails the body by MostSlip, so the car never
  // slides far.
  double DeadBand = 2.0;
  double MostSlip = 18.0;
  // It brakes for a target more than OffHeading degrees off the heading
  // above cos(error) + OffHeadingSpeed...
  double OffHeading = 30.0;
  double OffHeadingSpeed = 2.0;
  // ...and, above BendSpeed, for a bend of more than SharpBend degrees at
  // the target within BendLookAhead + speed x FramesToBrake pixels of it:
  // the fewer frames, the later it brakes.
  double SharpBend = 40.0;
  double BendSpeed = 4.5;
  double BendLookAhead = 140.0;
  double FramesToBrake = 30.0;
  // 0: it steers for the target waypoint itself. Above 0: it steers for a
  // point this share of the way from the target toward the next waypoint
  // once within CutFrom pixels of the target, taking the bend on a tighter
  // line.
  double Cut = 0.0;
  double CutFrom = 0.0;
};

// Later braking, harder into the bends and a tighter line than the
// autopilot's own, still through every waypoint the lap rules ask for.
TAutopilotFigures strongDriving();

class TAutopilot {
 public:
  // Drives the car of the player in `seat` (0 the first player), with the
  // autopilot's own figures unless given others.
  explicit TAutopilot(TRaceState& world, std::int32_t seat = 0,
                      const TAutopilotFigures& figures = {});
  TAutopilot(TRaceState& world, const TAutopilotFigures& figures) : TAutopilot(world, 0, figures) {}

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
  TAutopilotFigures figures_;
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
