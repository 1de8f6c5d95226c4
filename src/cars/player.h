#pragma once
// A player's car, driven by that player's keys or pad. The first player's
// car never moves on the screen: its motion becomes a shift of the whole
// world. When friends race on one machine, the other players' cars are
// driven the same way but move over the ground like the opponents, and every
// player's car touches every other car.
#include "cars/car.h"
#include "race/lap_rules.h"

// Its motion (WorldShiftX, WorldShiftY, PushX, PushY: TPlayerMotion) is the
// world's scroll, for the first player's car.
class TPlayer : public TCar, public TPlayerMotion {
 public:
  // `seat` 0 is the first player, whose car the world scrolls under; 1 to
  // MostPlayers - 1 the others.
  TPlayer(TRaceState& world, double centreX, double centreY, int carIndex, const std::string& name,
          double heading, std::int32_t seat = 0);
  void Move() override;

  // Which player drives it; its input and result row go by it.
  const std::int32_t Seat;

  bool ControlsEnabled = false;
  bool PlaceTracking = true;
  std::int32_t NextCheckpoint = 0;
  double NextCheckpointX = 0.0;
  double NextCheckpointY = 0.0;
  TRaceTime LapTime{};
  TRaceTime BestLap = NoTime;
  bool LapTiming = false;
  std::int32_t FinishPlace = 0;

  // The lap rules work on a plain lap state; these carry the car's fields
  // there and back.
  TPlayerLapState LapState() const;
  void SetLapState(const TPlayerLapState& state);

 private:
  // Contacts with the opponents and the other players' cars, and the pushes
  // they give: the world's for the first player's car, its own for the
  // others.
  void touchOpponents();
  void bumpInto(const TCar& opponent);
  // The first player's car's step, then the others'.
  void moveAsFirstPlayer();
  void moveOverGround();
  // Driving or rolling out, progress and place: every player's car alike.
  void driveAndPlace();
  // After the move: thrust and drag, the heading, the corners, and the
  // contacts with their pushes.
  void steerAndTouch();
};
