/*
 * Runs the car sprite's share of the motion step. The constructor places the picture, the exhaust
 * points, the collision quadrilateral, the hidden markers and the two ground probes, and
 * ApplyStats loads the model's figures. Accelerate and Brake set Thrust, which applyThrustAndDrag
 * later turns into Speed, scaled by Traction from takeTractionFromProbes. Steering and the
 * handbrake can set Skidding, and followHeading reads it and then clears it. So those calls must
 * come before followHeading in a frame, or the slide never takes effect.
 */
#include "cars/car.h"

#include <cmath>

#include "cars/ground_point.h"
#include "cars/smoke.h"
#include "race/angles.h"
#include "race/race_frame.h"

namespace {

// The tuning every model shares.
constexpr double kMaxReverse = -2.0;
// Brake drives Thrust to minus this, so the car slows through zero into reverse until MaxReverse.
constexpr double kBrakeRate = 0.025;
// The handbrake's thrust, always against the current direction of speed.
constexpr double kCoastRate = 0.011;
constexpr double kSlideFactor = 0.5;
constexpr double kDrag = 0.005;
constexpr double kSkidDrag = 0.008;

// Gaps between body and direction of travel, in degrees.
constexpr double kLargeGap = 70.0;
constexpr double kSlideGap = 25.0;
// In followHeading, a gap of more than 5 degrees closes by Steering x Grip a frame, and a smaller
// one by a fixed 1.1 degrees.
constexpr double kFineFollowGap = 5.0;
constexpr double kFineFollowStep = 1.1;

// Multiplies the thrust when neither probe is on the road.
constexpr double kOffRoadTraction = 0.3;
constexpr int kWheelPeriod = 5;
constexpr int kSmokePeriod = 5;
constexpr double kPlayerSmokeSpeed = 0.1;
constexpr double kProbeDistance = 20.0;
// Degrees added to both headings by each contact, with the sign from contactTurn.
constexpr double kContactTurn = 1.5;

}  // namespace

TArrow::TArrow(TRaceState& world, double x, double y, int kind)
    : TRaceSprite(world, TRaceLayer::Screen) {
  SetImage(world.Picture("arrows"));
  PatternIndex = kind;
  Name = "arrow";
  PivotX = 0.0f;
  // Pivot at the middle of the left end, so Angle swings the arrow about the point it starts from.
  PivotY = 0.5f;
  SetZ(ZMarkers);
  Visible = false;
  X = static_cast<float>(x);
  Y = static_cast<float>(y);
}

const char* RacePictureName(int carIndex) {
  static constexpr const char* kPictures[CarModels] = {"car2", "car3", "car1", "car4", "car5"};
  // An index outside 0..CarModels-1 gets an empty name instead of reading past the table.
  if (carIndex < 0 || carIndex >= CarModels)
    return "";
  return kPictures[carIndex];
}

TCar::TCar(TRaceState& world, TRaceLayer layer, double centreX, double centreY, int carIndex,
           const std::string& name, double heading)
    : TRaceSprite(world, layer) {
  CarIndex = carIndex;
  SetImage(world.Picture(RacePictureName(carIndex)));

  const double halfW = Width / 2.0;
  const double halfH = Height / 2.0;
  // Smoke comes out two thirds of the way along the half diagonal. For a 20 by 40 picture:
  // sqrt(10^2 + 20^2) x 2/3 is about 14.9 px. theta = atan2(40, 20) is about 63.4, so the angles
  // are about 286.6 and 253.4.
  ExhaustRadius = std::sqrt(halfH * halfH + halfW * halfW) * 2.0 / 3.0;
  const double theta = std::atan2(static_cast<double>(Height), Width) / RadiansPerDegree;
  // Toward the two rear corners (the nose points down the picture), ten
  // degrees nearer the long axis.
  ExhaustAngleA = 360.0 - theta - 10.0;
  ExhaustAngleB = theta + 180.0 + 10.0;

  Name = name;
  PatternIndex = 0;
  SmokeCounter = 0;
  // X and Y are the top-left corner, so the given centre is moved back by half the picture.
  X = static_cast<float>(centreX - halfW);
  Y = static_cast<float>(centreY - halfH);
  // A first, unturned quadrilateral inset 2 px. UpdateCorners later rebuilds it rotated, inset 3
  // px on each side.
  Corners = {{{X + 2.0, Y + 2.0},
              {X + 2.0, Y + Height - 2.0},
              {X + Width - 2.0, Y + Height - 2.0},
              {X + Width - 2.0, Y + 2.0}}};
  // Each corner's angle from the centre, relative to Angle, for the rectangle inset 3 px.
  // UpdateCorners rotates these by Angle.
  const double phi = std::atan2(halfH - 3.0, halfW - 3.0) / RadiansPerDegree;
  CornerAngles = {180.0 - phi, phi - 180.0, -phi, phi};
  SetZ(ZCars);
  // This also zeroes Speed and Thrust, so a new car starts standing.
  ApplyStats();
  Skidding = false;
  PivotX = 0.5f;
  PivotY = 0.5f;

  const double markerX = X + Width / 2 - TArrow::MarkerLeft;
  const double markerY = Y + Height / 2 - TArrow::MarkerUp;
  HeadingArrow = new TArrow(world, markerX, markerY, 0);
  MotionArrow = new TArrow(world, markerX, markerY, 1);
  InContact.fill(false);

  Heading = heading;
  MotionHeading = heading;
  // The picture's nose points down (+90 degrees), so the sprite's rotation is the heading less 90.
  Angle = static_cast<float>(Heading - 90.0);

  // Probe angles are relative to Angle, and Angle + 90 is the heading. UpdateCorners therefore
  // puts probe 0 ahead of the centre and probe 1 behind it.
  GroundProbes[0] = new TGroundPoint(world, centreX, centreY - 10.0, 90.0);
  GroundProbes[1] = new TGroundPoint(world, centreX, centreY + 10.0, -90.0);
  Armed = true;
}

void TCar::ApplyStats() {
  const TCarInfo& model = World.CarModel(CarIndex);
  MaxSpeed = model.MaxSpeed;
  Acceleration = model.Acceleration;
  Steering = model.Steering;
  Grip = model.Grip;
  Speed = 0.0;
  Thrust = 0.0;
  MaxReverse = kMaxReverse;
  BrakeRate = kBrakeRate;
  CoastRate = kCoastRate;
  SlideFactor = kSlideFactor;
  Drag = kDrag;
  SkidDrag = kSkidDrag;
}

void TCar::UpdateCorners() {
  const double cx = CentreX();
  const double cy = CentreY();
  const double halfW = Width / 2.0 - 3.0;
  const double halfH = Height / 2.0 - 3.0;
  // One radius serves all four corners, since each lies on the half diagonal of the inset
  // rectangle.
  const double radius = std::sqrt(halfW * halfW + halfH * halfH);
  for (std::size_t k = 0; k < Corners.size(); ++k) {
    const double a = (Angle + CornerAngles[k]) * RadiansPerDegree;
    Corners[k] = {cx + radius * std::cos(a), cy + radius * std::sin(a)};
  }
  for (TGroundPoint* probe : GroundProbes) {
    if (probe == nullptr)
      continue;
    const double a = (Angle + probe->ProbeAngle) * RadiansPerDegree;
    probe->X = static_cast<float>(cx + kProbeDistance * std::cos(a));
    probe->Y = static_cast<float>(cy + kProbeDistance * std::sin(a));
  }
}

void TCar::Accelerate() {
  // Once Speed reaches MaxSpeed, Thrust keeps whatever it held. A Speed above the limit is cut
  // back to MaxSpeed here.
  if (Speed < MaxSpeed)
    Thrust = Acceleration;
  if (Speed > MaxSpeed)
    Speed = MaxSpeed;
}

void TCar::Brake() {
  if (Speed > MaxReverse)
    Thrust = -BrakeRate;
  if (Speed < MaxReverse)
    Speed = MaxReverse;
}

void TCar::turnWheels(int step) {
  // The counter starts at 0, so the first call moves the picture at once and every fifth call
  // after that. Patterns run 0 to 4.
  if (WheelCounter % kWheelPeriod == 0) {
    if (step > 0 && PatternIndex < 4)
      ++PatternIndex;
    if (step < 0 && PatternIndex > 0)
      --PatternIndex;
    WheelCounter = 0;
  }
  ++WheelCounter;
}

void TCar::returnWheels() {
  // Steps one pattern a period toward 2, which is straight. For example 4 goes to 3, then to 2,
  // and 2 stays.
  if (WheelCounter % kWheelPeriod == 0) {
    if (PatternIndex > 2)
      --PatternIndex;
    if (PatternIndex < 2)
      ++PatternIndex;
    WheelCounter = 0;
  }
  ++WheelCounter;
}

// Left and right are deliberately not mirror images: turning left while
// moving drags the direction of travel along behind the body, turning right
// lets the body swing out while the direction of travel stays put.
void TCar::SteerLeft() {
  turnWheels(+1);
  // When reversing, the body turns the other way, and the direction of travel is dragged by the
  // gap measured the other way round. The check after this block still runs in both cases.
  if (Speed < 0) {
    Heading += Steering;
    const double gap = MotionHeading - Heading;
    if (gap > kLargeGap) {
      MotionHeading += Steering;
    } else if (gap > kSlideGap) {
      MotionHeading += Steering * SlideFactor;
      Skidding = true;
    }
  } else {
    Heading -= Steering;
  }
  const double gap = MotionHeading - Heading;
  if (gap > kLargeGap) {
    MotionHeading -= Steering;
  } else if (gap > kSlideGap) {
    MotionHeading -= Steering * SlideFactor;
    Skidding = true;
  }
}

void TCar::SteerRight() {
  turnWheels(-1);
  // Worked example moving forward, with Steering 3, Heading 30 and MotionHeading 0. The body goes
  // to 33, and the gap of 33 adds 1.5 to MotionHeading and skids. The second check sees 31.5 and
  // takes the 1.5 back, so the direction of travel stays at 0.
  if (Speed > 0) {
    Heading += Steering;
    const double gap = Heading - MotionHeading;
    if (gap > kLargeGap) {
      MotionHeading += Steering;
    } else if (gap > kSlideGap) {
      MotionHeading += Steering * SlideFactor;
      Skidding = true;
    }
  } else {
    Heading -= Steering;
  }
  const double gap = Heading - MotionHeading;
  if (gap > kLargeGap) {
    MotionHeading -= Steering;
  } else if (gap > kSlideGap) {
    MotionHeading -= Steering * SlideFactor;
    Skidding = true;
  }
}

void TCar::puffSmoke() {
  const double cx = CentreX();
  const double cy = CentreY();
  for (const double exhaust : {ExhaustAngleA, ExhaustAngleB}) {
    const double a = (exhaust + Angle) * RadiansPerDegree;
    // One smoke sprite at each rear exhaust point, turned with the car.
    new TDim(World, cx + ExhaustRadius * std::cos(a), cy + ExhaustRadius * std::sin(a));
  }
}

void TCar::smokeByCount() {
  if (SmokeCounter % kSmokePeriod == 0) {
    puffSmoke();
    SmokeCounter = 0;
  }
  ++SmokeCounter;
}

void TCar::DriveByKeys(const TCarInput& input) {
  // Accelerate wins over Brake, and SteerRight over SteerLeft. With no steering key, the wheels
  // drift back toward straight.
  if (input.Held(TCarAction::Accelerate)) {
    if (Speed > kPlayerSmokeSpeed)
      smokeByCount();
    Accelerate();
  } else if (input.Held(TCarAction::Brake)) {
    Brake();
  }

  if (input.Held(TCarAction::SteerRight)) {
    SteerRight();
  } else if (input.Held(TCarAction::SteerLeft)) {
    SteerLeft();
  } else {
    returnWheels();
  }

  // Runs after the pedals, so it overrides their thrust. Within CoastRate of standing, the thrust
  // is left unchanged.
  if (input.Held(TCarAction::Handbrake) || input.Held(TCarAction::SecondHandbrake)) {
    Skidding = true;
    if (Speed > CoastRate) {
      Thrust = -CoastRate;
    } else if (Speed < -CoastRate) {
      Thrust = CoastRate;
    }
  }

  // Only the pedals hold a thrust, so only their release clears it. The
  // other releases are only seen: the world drops every release the car
  // has acted on (TRaceState::TakePlayerInput).
  if (input.Released(TCarAction::Accelerate) || input.Released(TCarAction::Brake))
    Thrust = 0.0;
}

void TCar::takeTractionFromProbes() {
  // One probe on the road is enough for full traction.
  const bool onRoad = (GroundProbes[0] != nullptr && GroundProbes[0]->OnRoad) ||
                      (GroundProbes[1] != nullptr && GroundProbes[1]->OnRoad);
  Traction = onRoad ? 1.0 : kOffRoadTraction;
}

void TCar::applyThrustAndDrag(double thrustFactor) {
  // For example, Thrust 0.025 with thrustFactor 1 and Traction 0.3 adds 0.0075. Drag then takes
  // 0.5% of the speed, and a skid takes 0.8% more.
  Speed += thrustFactor * Thrust * Traction;
  Speed -= Speed * Drag;
  if (Skidding)
    Speed -= Speed * SkidDrag;
  // Angle is refreshed here so that UpdateCorners and the smoke points use this frame's heading.
  Angle = static_cast<float>(Heading - 90.0);
}

void TCar::followHeading() {
  if (!Skidding) {
    const double gap = MotionHeading - Heading;
    // For example, with Steering 3 and Grip 0.5, a 20-degree gap closes by 1.5 and a 3-degree gap
    // by 1.1.
    const double step = std::abs(gap) > kFineFollowGap ? Steering * Grip : kFineFollowStep;
    if (gap > 0) {
      MotionHeading -= step;
    } else if (gap < 0) {
      MotionHeading += step;
    }
  }
  Skidding = false;
}

TCornerPoint TCar::awayFrom(const TCar& other, const TCar& self) {
  const double dx = self.CentreX() - other.CentreX();
  const double dy = self.CentreY() - other.CentreY();
  const double length = std::sqrt(dx * dx + dy * dy);
  // Returns (1, 1) instead of a unit vector, so the division by zero length is never reached.
  if (length == 0.0)
    return {1.0, 1.0};
  return {dx / length, dy / length};
}

double TCar::contactTurn(const TCar& other) const {
  const double h0 = MotionHeading * RadiansPerDegree;
  const double h1 = other.MotionHeading * RadiansPerDegree;
  // The z component of the cross product of the two velocity vectors. Its sign tells on which side
  // the other car's motion crosses this one. It is zero when either car stands.
  const double cross = (std::cos(h0) * Speed) * (std::sin(h1) * other.Speed) -
                       (std::sin(h0) * Speed) * (std::cos(h1) * other.Speed);
  if (cross > 0)
    return kContactTurn;
  if (cross < 0)
    return -kContactTurn;
  return 0.0;
}
