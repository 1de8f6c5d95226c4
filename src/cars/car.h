#pragma once
// The car sprite: driving state, the model's figures, the collision
// quadrilateral, the two ground probes and the hidden direction markers. The
// player's car and the opponents derive from it. A car reads its model's
// figures, its pictures and (the player's) the keys from the race world it is
// made in, and nothing else outside itself.
#include <array>
#include <cstdint>
#include <string>

#include "race/car_input.h"
#include "race/geometry.h"
#include "race/race_state.h"
#include "race/race_time.h"

class TGroundPoint;

// A hidden marker whose Angle stores a direction: kind 0 the heading, 1 the
// direction of travel, 2 an opponent's target. Nothing ever shows it.
class TArrow : public TRaceSprite {
 public:
  TArrow(TRaceState& world, double x, double y, int kind);

  // The arrow picture lies along +x from its left end; a car's markers sit
  // 35 pixels left of and 5 above the car centre, so that an unturned arrow
  // runs through it.
  static constexpr int MarkerLeft = 35;
  static constexpr int MarkerUp = 5;
};

// Which race picture each model draws, by catalogue index.
const char* RacePictureName(int carIndex);

class TCar : public TRaceSprite {
 public:
  // The player's car stays on the screen (layer Screen); an opponent is fixed
  // to the ground and scrolls with the world (layer Ground).
  TCar(TRaceState& world, TRaceLayer layer, double centreX, double centreY, int carIndex,
       const std::string& name, double heading);

  // The model's figures and the tuning constants every car shares.
  void ApplyStats();
  // The collision quadrilateral from X, Y, Angle, Width and Height, and the
  // ground probes 20 pixels ahead of and behind the centre.
  void UpdateCorners();

  void Accelerate();
  void Brake();
  void SteerLeft();
  void SteerRight();
  // The player's keyboard step: the frame's accelerator, brake, steering and
  // handbrakes, and the releases waiting in it.
  void DriveByKeys(const TCarInput& input);

  double CentreX() const { return X + Width / 2.0; }
  double CentreY() const { return Y + Height / 2.0; }

  std::int32_t CarIndex = 0;
  double Heading = 0.0;
  double MotionHeading = 0.0;
  double Speed = 0.0;
  double Thrust = 0.0;
  double MaxSpeed = 0.0;
  double Acceleration = 0.0;
  double Steering = 0.0;
  double Grip = 0.0;
  double MaxReverse = 0.0;
  double BrakeRate = 0.0;
  double CoastRate = 0.0;
  double SlideFactor = 0.0;
  double Drag = 0.0;
  double SkidDrag = 0.0;
  double Traction = 1.0;
  bool Skidding = false;
  std::int32_t WheelCounter = 0;
  std::int32_t SmokeCounter = 0;
  double ExhaustRadius = 0.0;
  double ExhaustAngleA = 0.0;
  double ExhaustAngleB = 0.0;
  TQuad Corners{};
  std::array<double, 4> CornerAngles{};
  std::array<TGroundPoint*, 2> GroundProbes{};
  TArrow* HeadingArrow = nullptr;
  TArrow* MotionArrow = nullptr;
  // Which cars it touched when last near: the opponents by number, then the
  // players' cars from MostOpponents on, by seat.
  std::array<bool, MostOpponents + MostPlayers> InContact{};

  // Race progress.
  std::int32_t LapsDone = 0;
  double TrackProgress = 0.0;
  std::int32_t RacePlace = 1;
  TRaceTime RaceTime{};
  bool Armed = true;

 protected:
  // The parts of the motion step that the player and the opponents share;
  // each car's Move puts them in its own order.
  void takeTractionFromProbes();
  // Thrust (scaled by thrustFactor and Traction), drag and skid drag, then
  // Angle from Heading.
  void applyThrustAndDrag(double thrustFactor);
  // The direction of travel follows the body unless the car slides; the
  // slide lasts one frame.
  void followHeading();
  // One puff at each smoke point on every fifth call.
  void smokeByCount();
  // The wheel picture steps back toward straight on every fifth call.
  void returnWheels();
  // The unit vector from one car's centre to another's; (1, 1) when the
  // centres coincide, so two cars on one spot are still pushed apart.
  static TCornerPoint awayFrom(const TCar& other, const TCar& self);
  // The turn a contact gives this car: +1.5 or -1.5 degrees by the side on
  // which the two velocities cross, 0 when they are parallel.
  double contactTurn(const TCar& other) const;

 private:
  void turnWheels(int step);
  void puffSmoke();
};
