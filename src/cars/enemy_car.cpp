#include "cars/enemy_car.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cars/player.h"
#include "cars/race_places.h"
#include "race/angles.h"

namespace {

constexpr double kTractionOffRaceScreen = 0.5;
constexpr double kSmokeSpeed = 2.0;
constexpr double kOpponentContactRadius = 200.0;
constexpr double kOpponentSpeedKeptAfterContact = 0.95;

// Squares around eye 2 in which another car makes the driver swerve.
constexpr double kOpponentWatchHalf = 15.0;
constexpr double kPlayerWatchHalf = 25.0;

// Below this the cross product of heading and target direction is straight on.
constexpr double kStraightAhead = 0.01;
// Above this speed an eye that sees a rock also brakes.
constexpr double kEyeBrakeSpeed = 6.0;

// After the finish a car creeps at this thrust within this distance of the
// first waypoint.
constexpr double kCreepRadius = 100.0;
constexpr double kCreepThrust = 0.01;

// Pulling over after the finish: the pace along the path, the braking that
// stops it at the spot (the pace is sqrt(2 x this x the distance left),
// about what the brakes take off a frame at that pace), where it counts as
// parked, and how long it tries before it stops wherever it is.
constexpr double kPullOverPace = 3.0;
constexpr double kPullOverStopping = 0.04;
constexpr double kPullOverParkedWithin = 24.0;
constexpr double kPullOverSlowestSteering = 0.2;
constexpr double kPullOverDeadBand = 2.0;
constexpr int kPullOverMostFrames = 20 * 90;

// Rounds to the nearest whole number, halves to even.
double nearest(double v) {
  return std::nearbyint(v);
}

// The remainder of a rounded angle by 360, with the sign of the angle.
long long wholeDegrees(double angle) {
  return static_cast<long long>(nearest(angle)) % 360;
}

TQuad squareAround(double x, double y, double half) {
  return {{{x - half, y - half}, {x - half, y + half}, {x + half, y + half}, {x + half, y - half}}};
}

// Which side of the direction of travel another car lies on: positive to the
// right (clockwise on the screen), negative to the left.
double sideOf(const TCornerPoint& toOther, double motionHeading) {
  const double h = motionHeading * RadiansPerDegree;
  return std::cos(h) * toOther.Y - std::sin(h) * toOther.X;
}

}  // namespace

TOpponentStyle opponentStyleOf(TDifficulty difficulty, TRaceRules rules) {
  TOpponentStyle style;
  style.PullsOverAfterFinish = rules != TRaceRules::Race1;
  switch (difficulty) {
    case TDifficulty::Easy:
      // Less power than Normal's, braking sooner for the bends, and the
      // steering three frames late: the car wanders off its line and loses
      // time in every bend. A longer lag gets it stuck in the hairpins.
      style.ThrustFactor = 0.95;
      style.BendSpeed = 1.6;
      style.SharpBendSpeed = 0.8;
      style.ReactionFrames = 3;
      break;
    case TDifficulty::Hard:
      // More power, braking later, and turning for the next waypoint
      // sooner, which takes the bends tighter.
      style.ThrustFactor = 1.35;
      style.BendSpeed = 2.4;
      style.SharpBendSpeed = 1.2;
      style.WaypointReached = 180.0;
      break;
    case TDifficulty::Normal:
      break;
  }
  return style;
}

TEnemyCar::TEnemyCar(TRaceState& world, double centreX, double centreY, int carIndex,
                     const std::string& name, double heading, int opponentSlot,
                     const TOpponentStyle& style)
    : TCar(world, TRaceLayer::Ground, centreX, centreY, carIndex, name, heading), Style(style) {
  Style.ReactionFrames = std::clamp(Style.ReactionFrames, 0, TOpponentStyle::MostReactionFrames);
  world.enterOpponent(*this);
  TargetWaypoint = 1;
  TargetArrow =
      new TArrow(world, X + Width / 2 - TArrow::MarkerLeft, Y + Height / 2 - TArrow::MarkerUp, 2);
  Eyes[0] = {0.0, 0.0, Height / 2.0 + 60.0, 70.0, false};
  Eyes[1] = {0.0, 0.0, Height / 2.0 + 60.0, 110.0, false};
  Eyes[2] = {0.0, 0.0, Height / 2.0 + 35.0, 90.0, false};
  SetLapState(startingOpponentLapState(opponentSlot, world.MarkedWaypointCount));
}

TOpponentLapState TEnemyCar::LapState() const {
  TOpponentLapState state;
  state.Armed = Armed;
  state.LapsDone = LapsDone;
  state.Racing = Racing;
  state.KindSeen = KindSeen;
  state.OpponentNumber = OpponentNumber;
  return state;
}

void TEnemyCar::SetLapState(const TOpponentLapState& state) {
  Armed = state.Armed;
  LapsDone = state.LapsDone;
  Racing = state.Racing;
  KindSeen = state.KindSeen;
  OpponentNumber = state.OpponentNumber;
}

void TEnemyCar::Move() {
  followWorld();

  watchCars();
  // A path of no waypoints leaves nothing to drive to: the car coasts as it
  // does after the finish.
  if (Racing && boundedWaypointCount(World.WaypointCount) > 0) {
    decide();
  } else {
    rollOut();
  }

  measureOpponentProgress(World, *this);
  placeOpponent(World, *this);

  if (World.RaceScreenShown()) {
    takeTractionFromProbes();
  } else {
    Traction = kTractionOffRaceScreen;
  }
  const double heading = MotionHeading * RadiansPerDegree;
  X = static_cast<float>(X + std::cos(heading) * Speed);
  Y = static_cast<float>(Y + std::sin(heading) * Speed);
  applyThrustAndDrag(Style.ThrustFactor);
  if (Skidding && Speed > kSmokeSpeed)
    smokeByCount();
  followHeading();

  placeMarkers();
  HeadingArrow->Angle = static_cast<float>(Heading);
  MotionArrow->Angle = static_cast<float>(MotionHeading);
  UpdateCorners();
  placeEyes();
  touchCars();
}

void TEnemyCar::watchCars() {
  const TEye& eye = Eyes[2];
  const TQuad near = squareAround(eye.X, eye.Y, kOpponentWatchHalf);
  for (const TEnemyCar* other : World.Opponents()) {
    if (other == this || !QuadsOverlap(near, other->Corners))
      continue;
    const double side = sideOf(awayFrom(*this, *other), MotionHeading);
    if (side > 0) {
      AvoidToLeft = true;
      AvoidToRight = false;
    } else if (side < 0) {
      AvoidToLeft = false;
      AvoidToRight = true;
    }
  }
  // The players' cars are watched in a wider square, and the last one seen
  // decides the side.
  for (const TPlayer* player : World.Players()) {
    if (QuadsOverlap(squareAround(eye.X, eye.Y, kPlayerWatchHalf), player->Corners)) {
      const bool onTheRight = sideOf(awayFrom(*this, *player), MotionHeading) > 0;
      AvoidToLeft = onTheRight;
      AvoidToRight = !onTheRight;
    }
  }
}

void TEnemyCar::decide() {
  bool accelerate = false;
  bool brake = false;
  bool left = false;
  bool right = false;

  TargetArrow->X = static_cast<float>(X + Width / 2);
  TargetArrow->Y = static_cast<float>(Y + Height / 2 - TArrow::MarkerUp);

  // A target off the path (the track changed under the car) starts it again
  // from waypoint 1.
  const std::int32_t count = boundedWaypointCount(World.WaypointCount);
  if (TargetWaypoint < 1 || TargetWaypoint > count)
    TargetWaypoint = 1;
  const TWaypoint target = World.Waypoints[static_cast<std::size_t>(TargetWaypoint)];
  const double cx = CentreX();
  const double cy = CentreY();
  const double d = std::hypot(cx - target.X, cy - target.Y);
  const double ux = d != 0.0 ? (cx - target.X) / d : 1.0;
  const double uy = d != 0.0 ? (cy - target.Y) / d : 1.0;

  // A target level with the car within about a pixel leaves the steering
  // undecided for the frame.
  const double tx = nearest(target.X);
  const double ty = nearest(target.Y);
  const bool levelX = tx == nearest(cx) || tx == nearest(cx + 1) || tx == nearest(cx - 1);
  const bool levelY = ty == nearest(cy + 1) || ty == nearest(cy - 1) || ty == nearest(cy);
  if (!levelX && !levelY) {
    double h = static_cast<double>(wholeDegrees(Heading));
    if (h < 0)
      h = Heading + 360.0;
    const double m = ux * std::sin(h * RadiansPerDegree) - std::cos(h * RadiansPerDegree) * uy;
    if (m > kStraightAhead) {
      right = true;
      left = false;
    } else if (m < -kStraightAhead) {
      left = true;
      right = false;
    } else {
      PatternIndex = 0;
    }
  }
  if (Style.ReactionFrames > 0) {
    const int late = lateSteering(right ? 1 : (left ? -1 : 0));
    right = late > 0;
    left = late < 0;
  }

  if (std::abs(target.X - cx) < Style.WaypointReached &&
      std::abs(target.Y - cy) < Style.WaypointReached) {
    TargetWaypoint = nextWaypoint(TargetWaypoint, count);
    TOpponentLapState lap = LapState();
    reachWaypointKind(lap, World.Waypoints[static_cast<std::size_t>(TargetWaypoint)].Kind);
    SetLapState(lap);
  }

  // The direction to the target; straight above or below, or level on the
  // left, keeps the previous one.
  if (ux != 0.0) {
    const double slope = std::atan(uy / ux) / RadiansPerDegree;
    if (target.X > cx) {
      TargetArrow->Angle = static_cast<float>(slope);
    } else if (target.Y > cy) {
      TargetArrow->Angle = static_cast<float>(slope + 180.0);
    } else if (target.Y < cy) {
      TargetArrow->Angle = static_cast<float>(slope - 180.0);
    }
  }

  // Brake for a bend by how far the target lies off the heading, looking
  // past the seam at 360 degrees.
  const double a1 = static_cast<double>(wholeDegrees(HeadingArrow->Angle));
  const double a2 = static_cast<double>(wholeDegrees(TargetArrow->Angle));
  const double gap = std::abs(a2 - a1);
  const auto offBy = [&](double limit) {
    return gap > limit && std::abs(a2 + 360.0 - a1) > limit && std::abs(a2 - 360.0 - a1) > limit;
  };
  if (offBy(30.0) && Speed > std::cos(gap * RadiansPerDegree) * 1.0 + Style.BendSpeed) {
    brake = true;
    accelerate = false;
  } else if (offBy(50.0) && Speed > Style.SharpBendSpeed) {
    brake = true;
    accelerate = false;
  } else {
    accelerate = true;
    brake = false;
  }

  if (AvoidToRight) {
    right = true;
    left = false;
    AvoidToRight = false;
  }
  if (AvoidToLeft) {
    left = true;
    right = false;
    AvoidToLeft = false;
  }

  // A rock seen by the left eye sends the car right, by the right eye left;
  // fast cars also brake for it.
  for (std::size_t e = 0; e < 2; ++e) {
    if (!Eyes[e].Blocked)
      continue;
    right = e == 0;
    left = e == 1;
    Eyes[e].Blocked = false;
    if (Speed > kEyeBrakeSpeed) {
      brake = true;
      accelerate = false;
    }
  }

  if (accelerate)
    Accelerate();
  if (brake)
    Brake();
  if (left)
    SteerLeft();
  if (right)
    SteerRight();
  if (!left && !right)
    returnWheels();
}

void TEnemyCar::rollOut() {
  if (Style.PullsOverAfterFinish && !Racing && LapsDone > World.RaceLaps &&
      boundedWaypointCount(World.WaypointCount) > 0) {
    pullOver();
    return;
  }
  PatternIndex = 0;
  const TWaypoint& first = World.Waypoints[1];
  const bool farFromFirst = boundedWaypointCount(World.WaypointCount) == 0 ||
                            std::hypot(X - first.X, Y - first.Y) > kCreepRadius;
  if (farFromFirst) {
    if (Speed > CoastRate / 2) {
      Thrust = -CoastRate / 2;
    } else if (Speed < -CoastRate / 2) {
      Thrust = CoastRate / 2;
    }
  } else {
    Thrust = kCreepThrust;
  }
}

void TEnemyCar::pullOver() {
  if (!pullOverChosen_) {
    pullOverChosen_ = true;
    // Far enough on for the brakes to stop it from the speed it finished at.
    const double stopping = Speed * Speed / (2.0 * kPullOverStopping);
    std::vector<TPullOverSpot> taken;
    for (const TEnemyCar* other : World.Opponents()) {
      if (other != this && other->pullOverSpot_)
        taken.push_back(*other->pullOverSpot_);
    }
    pullOverSpot_ =
        pullOverSpot(World, CentreX(), CentreY(), TargetWaypoint, Width, stopping, taken);
  }
  ++pullOverFrames_;
  if (!pullOverSpot_ || pullOverFrames_ > kPullOverMostFrames)
    parked_ = true;
  const double cx = CentreX();
  const double cy = CentreY();
  double aimX = cx;
  double aimY = cy;
  double pace = 0.0;
  bool nearSpot = false;
  if (!parked_) {
    const std::int32_t count = boundedWaypointCount(World.WaypointCount);
    if (TargetWaypoint < 1 || TargetWaypoint > count)
      TargetWaypoint = 1;
    // Along the path up to the leg that passes the spot, then to the spot.
    if (TargetWaypoint != pullOverSpot_->Waypoint) {
      const TWaypoint& target = World.Waypoints[static_cast<std::size_t>(TargetWaypoint)];
      if (std::abs(target.X - cx) < Style.WaypointReached &&
          std::abs(target.Y - cy) < Style.WaypointReached) {
        TargetWaypoint = nextWaypoint(TargetWaypoint, count);
      }
    }
    pace = kPullOverPace;
    nearSpot = TargetWaypoint == pullOverSpot_->Waypoint;
    if (nearSpot) {
      const TWaypoint& anchor = World.Waypoints[1];
      aimX = anchor.X + pullOverSpot_->DX;
      aimY = anchor.Y + pullOverSpot_->DY;
      const double left = std::hypot(aimX - cx, aimY - cy);
      // At the spot, or just past it: it never turns back for it.
      const double h = MotionHeading * RadiansPerDegree;
      const bool past = (aimX - cx) * std::cos(h) + (aimY - cy) * std::sin(h) < 0.0;
      parked_ = left < kPullOverParkedWithin || (past && left < 3.0 * kPullOverParkedWithin);
      pace = std::min(pace, std::sqrt(2.0 * kPullOverStopping * left));
    } else {
      const TWaypoint& target = World.Waypoints[static_cast<std::size_t>(TargetWaypoint)];
      aimX = target.X;
      aimY = target.Y;
    }
  }
  if (parked_) {
    // Standing: the brakes held, no creeping either way.
    returnWheels();
    if (Speed > BrakeRate) {
      Brake();
    } else {
      Speed = 0.0;
      Thrust = 0.0;
    }
    return;
  }

  // It coasts down from its racing speed, as a car behind expects, and
  // brakes only to stop at the spot.
  if (nearSpot && Speed > pace + 0.3) {
    Brake();
  } else if (Speed > pace) {
    Thrust = -CoastRate / 2;
  } else {
    Accelerate();
  }
  const double wanted = std::atan2(aimY - cy, aimX - cx) / RadiansPerDegree;
  const double error = std::remainder(wanted - Heading, 360.0);
  if (Speed > kPullOverSlowestSteering && error > kPullOverDeadBand) {
    SteerRight();
  } else if (Speed > kPullOverSlowestSteering && error < -kPullOverDeadBand) {
    SteerLeft();
  } else {
    returnWheels();
  }
}

void TEnemyCar::placeMarkers() {
  const float markerX = static_cast<float>(X + Width / 2);
  const float markerY = static_cast<float>(Y + Height / 2 - TArrow::MarkerUp);
  for (TArrow* marker : {HeadingArrow, MotionArrow}) {
    marker->X = markerX;
    marker->Y = markerY;
  }
}

void TEnemyCar::placeEyes() {
  const double cx = CentreX();
  const double cy = CentreY();
  for (TEye& eye : Eyes) {
    const double a = (Angle + eye.AngleOffset) * RadiansPerDegree;
    eye.X = cx + eye.Distance * std::cos(a);
    eye.Y = cy + eye.Distance * std::sin(a);
  }
}

void TEnemyCar::touchCars() {
  const std::span<TEnemyCar* const> opponents = World.Opponents();
  for (std::size_t i = 0; i < opponents.size(); ++i) {
    const TEnemyCar* other = opponents[i];
    if (other == this)
      continue;
    const double dx = CentreX() - other->CentreX();
    const double dy = CentreY() - other->CentreY();
    // A far car keeps the flag it had.
    if (std::sqrt(dx * dx + dy * dy) >= kOpponentContactRadius)
      continue;
    InContact[i] = QuadsOverlap(Corners, other->Corners);
  }
  for (std::size_t i = 0; i < opponents.size(); ++i) {
    if (opponents[i] != this && InContact[i])
      bumpInto(*opponents[i]);
  }
  // TouchingPlayer tells of the first player's car; the others push alike.
  for (const TPlayer* player : World.Players()) {
    const bool touching = QuadsOverlap(Corners, player->Corners);
    if (player->Seat == 0)
      TouchingPlayer = touching;
    if (touching)
      bumpInto(*player);
  }
}

int TEnemyCar::lateSteering(int steering) {
  const std::size_t size = steeringMemory_.size();
  steeringMemory_[steeringAt_] = static_cast<std::int8_t>(steering);
  const auto delay = static_cast<std::size_t>(Style.ReactionFrames);
  const int late = steeringMemory_[(steeringAt_ + size - delay) % size];
  steeringAt_ = (steeringAt_ + 1) % size;
  return late;
}

void TEnemyCar::bumpInto(const TCar& other) {
  const TCornerPoint n = awayFrom(other, *this);
  // Unlike the player, an opponent is pushed along its own direction of
  // travel and moves itself.
  TCornerPoint u{0.0, 0.0};
  if (Speed != 0.0) {
    const double h = MotionHeading * RadiansPerDegree;
    u = {std::cos(h), std::sin(h)};
  }
  const double turn = contactTurn(other);
  X = static_cast<float>(X + (std::abs(u.X / 2.0) + 0.5) * (n.X * 2.0));
  Y = static_cast<float>(Y + (std::abs(u.Y / 2.0) + 0.5) * (n.Y * 2.0));
  Speed *= kOpponentSpeedKeptAfterContact;
  MotionHeading += turn;
  Heading += turn;
}
