#pragma once
// The player's car: driven from the keyboard, it never moves on the screen;
// its motion becomes a shift of the whole world.
#include "cars/car.h"

class TPlayer : public TCar {
 public:
  TPlayer(TOmegaSprite* engine, double centreX, double centreY, int carIndex,
          const std::string& name, double heading);
  void Move() override;

  bool ControlsEnabled = false;
  bool PlaceTracking = true;
  double WorldShiftX = 0.0;
  double WorldShiftY = 0.0;
  double PushX = 0.0;
  double PushY = 0.0;
  std::int32_t NextCheckpoint = 0;
  double NextCheckpointX = 0.0;
  double NextCheckpointY = 0.0;
  TRaceTime LapTime{};
  TRaceTime BestLap = NoTime;
  bool LapTiming = false;
  std::int32_t FinishPlace = 0;

 private:
  // Contacts with the opponents and the pushes they give the world.
  void touchOpponents();
  void bumpInto(const TCar& opponent);
};
