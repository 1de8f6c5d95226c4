#pragma once
// A computer opponent: it follows the track's waypoints one after another,
// brakes for bends, and steers around rocks and other cars.
#include <array>

#include "cars/car.h"
#include "race/lap_rules.h"
#include "race/race_tables.h"

struct TEye {
  double X = 0.0;
  double Y = 0.0;
  double Distance = 0.0;
  double AngleOffset = 0.0;
  bool Blocked = false;
};

class TEnemyCar : public TCar {
 public:
  // Enters itself in the world's opponent table (TRaceState::enterOpponent)
  // and starts with the lap state of a car on the grid.
  TEnemyCar(TRaceState& world, double centreX, double centreY, int carIndex,
            const std::string& name, double heading, int opponentSlot);
  void Move() override;

  // The lap rules work on a plain lap state; these carry the car's fields
  // there and back.
  TOpponentLapState LapState() const;
  void SetLapState(const TOpponentLapState& state);

  std::int32_t OpponentNumber = 0;
  std::int32_t TargetWaypoint = 1;
  TArrow* TargetArrow = nullptr;
  bool TouchingPlayer = false;
  std::array<TEye, 3> Eyes{};
  bool AvoidToRight = false;
  bool AvoidToLeft = false;
  bool Racing = false;
  std::array<bool, MaxWaypointKind + 1> KindSeen{};

 private:
  // Eye 2 sees other cars and chooses the side to swerve to.
  void watchCars();
  // Which controls to use this frame, toward the target waypoint.
  void decide();
  // After the finish, or with no path: coast, and creep on near the first
  // waypoint.
  void rollOut();
  void placeMarkers();
  void placeEyes();
  void touchCars();
  // Pushes this car away from the other, slows and turns it.
  void bumpInto(const TCar& other);
};
