#pragma once
// The player's car: driven from the keyboard, it never moves on the screen;
// its motion becomes a shift of the whole world.
#include "cars/car.h"
#include "race/lap_rules.h"

// Its motion (WorldShiftX, WorldShiftY, PushX, PushY: TPlayerMotion) is the
// world's scroll.
class TPlayer : public TCar, public TPlayerMotion {
 public:
  TPlayer(TRaceState& world, double centreX, double centreY, int carIndex, const std::string& name,
          double heading);
  void Move() override;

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
  // Contacts with the opponents and the pushes they give the world.
  void touchOpponents();
  void bumpInto(const TCar& opponent);
};
