#include "cars/autopilot.h"

#include <algorithm>

#include <cmath>

#include "cars/player.h"
#include "race/angles.h"
#include "race/race_state.h"

namespace {

// Near a waypoint that the car has already driven past, the next one is the
// target.
constexpr double kPassedRadius = 300.0;

// Below this speed the steering keys would turn the wrong way or not at all.
constexpr double kSteeringSpeed = 0.2;

// Stuck: nearly standing for this long while driving means backing out.
constexpr double kStandingSpeed = 0.5;
constexpr int kStuckLimit = 120;
constexpr int kBackingOut = 70;

// The difference a - b brought to -180 .. 180.
double angleBetween(double a, double b) {
  return std::remainder(a - b, 360.0);
}

double directionTo(double fromX, double fromY, double toX, double toY) {
  return std::atan2(toY - fromY, toX - fromX) / RadiansPerDegree;
}

}  // namespace

TAutopilotFigures strongDriving() {
  TAutopilotFigures figures;
  // Turns for the next waypoint sooner, and steers for a point halfway to the
  // one after once within 400 px of the target: the bends on a tighter line.
  figures.Reached = 200.0;
  figures.Cut = 0.5;
  figures.CutFrom = 400.0;
  // Lets the car slide further before it stops steering.
  figures.MostSlip = 25.0;
  // Brakes for the bend ahead only for a hairpin, later and from higher: the
  // car's own grip takes the rest at speed.
  figures.SharpBend = 70.0;
  figures.BendSpeed = 6.0;
  figures.BendLookAhead = 60.0;
  figures.FramesToBrake = 10.0;
  return figures;
}

TAutopilot::TAutopilot(TRaceState& world, std::int32_t seat, const TAutopilotFigures& figures)
    : world_(world), seat_(std::clamp(seat, 0, MostPlayers - 1)), figures_(figures) {}

void TAutopilot::hold(TCarAction action, bool down) {
  if (down && !input_.Held(action))
    input_.Press(action);
  if (!down && input_.Held(action))
    input_.Release(action);
}

void TAutopilot::releaseAll() {
  for (const TCarAction action : {TCarAction::Accelerate, TCarAction::Brake, TCarAction::SteerLeft,
                                  TCarAction::SteerRight, TCarAction::Handbrake}) {
    hold(action, false);
  }
}

void TAutopilot::advanceTarget() {
  const TPlayer& car = *world_.PlayerCars[static_cast<std::size_t>(seat_)];
  const double cx = car.CentreX();
  const double cy = car.CentreY();
  const std::int32_t count = boundedWaypointCount(world_.WaypointCount);
  for (std::int32_t tries = 0; tries < count; ++tries) {
    const std::int32_t next = nextWaypoint(target_, count);
    const TWaypoint& t = world_.Waypoints[static_cast<std::size_t>(target_)];
    const TWaypoint& n = world_.Waypoints[static_cast<std::size_t>(next)];
    const bool reached =
        std::abs(t.X - cx) < figures_.Reached && std::abs(t.Y - cy) < figures_.Reached;
    // Beyond the waypoint on the way to the next one.
    const bool passed = std::hypot(t.X - cx, t.Y - cy) < kPassedRadius &&
                        (cx - t.X) * (n.X - t.X) + (cy - t.Y) * (n.Y - t.Y) > 0;
    if (!reached && !passed)
      return;
    target_ = next;
  }
}

TCarInput TAutopilot::Step() {
  input_ = world_.InputLeft(seat_);
  TPlayer* car = world_.PlayerCars[static_cast<std::size_t>(seat_)];
  if (car == nullptr)
    return input_;
  // A count past the table drives the waypoints the table holds.
  const std::int32_t count = boundedWaypointCount(world_.WaypointCount);
  if (!car->ControlsEnabled || count < 1) {
    releaseAll();
    stuckFrames_ = 0;
    reverseFrames_ = 0;
    return input_;
  }
  if (target_ < 1 || target_ > count)
    target_ = 1;
  advanceTarget();

  const double cx = car->CentreX();
  const double cy = car->CentreY();
  const TWaypoint& t = world_.Waypoints[static_cast<std::size_t>(target_)];
  const TWaypoint& n = world_.Waypoints[static_cast<std::size_t>(nextWaypoint(target_, count))];
  const double toTarget = directionTo(cx, cy, t.X, t.Y);
  double wanted = toTarget;
  if (figures_.Cut > 0.0 && std::hypot(t.X - cx, t.Y - cy) < figures_.CutFrom) {
    wanted =
        directionTo(cx, cy, t.X + figures_.Cut * (n.X - t.X), t.Y + figures_.Cut * (n.Y - t.Y));
  }
  const double error = angleBetween(wanted, car->Heading);
  // Positive while the direction of travel lies clockwise of the body.
  const double slip = angleBetween(car->MotionHeading, car->Heading);

  if (reverseFrames_ > 0) {
    --reverseFrames_;
    hold(TCarAction::Accelerate, false);
    hold(TCarAction::Brake, true);
    // Backing up, the left key turns the nose clockwise and the right key
    // counter-clockwise.
    hold(TCarAction::SteerLeft, reverseTurn_ > 0);
    hold(TCarAction::SteerRight, reverseTurn_ < 0);
    return input_;
  }
  if (std::abs(car->Speed) < kStandingSpeed) {
    ++stuckFrames_;
  } else {
    stuckFrames_ = 0;
  }
  if (stuckFrames_ > kStuckLimit) {
    stuckFrames_ = 0;
    reverseFrames_ = kBackingOut;
    reverseTurn_ = error > 0 ? 1 : -1;
  }

  const bool moving = car->Speed > kSteeringSpeed;
  hold(TCarAction::SteerRight, moving && error > figures_.DeadBand && -slip < figures_.MostSlip);
  hold(TCarAction::SteerLeft, moving && error < -figures_.DeadBand && slip < figures_.MostSlip);

  const double distance = std::hypot(t.X - cx, t.Y - cy);
  const double bend = std::abs(angleBetween(directionTo(t.X, t.Y, n.X, n.Y), toTarget));
  const bool farOff =
      std::abs(error) > figures_.OffHeading &&
      car->Speed > std::cos(std::abs(error) * RadiansPerDegree) + figures_.OffHeadingSpeed;
  const bool bendAhead = bend > figures_.SharpBend && car->Speed > figures_.BendSpeed &&
                         distance < figures_.BendLookAhead + car->Speed * figures_.FramesToBrake;
  const bool brake = farOff || bendAhead;
  hold(TCarAction::Accelerate, !brake);
  hold(TCarAction::Brake, brake);
  return input_;
}
