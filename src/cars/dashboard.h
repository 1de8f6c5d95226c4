#pragma once
// The race indicators: the dashboard panels, the speedometer needle and the
// radar arrow toward the next checkpoint.
#include "race/race_state.h"

class TPanel : public TRaceSprite {
 public:
  // Kind 0 "speeder" (Z 480), kind 1 "upspeeder" (Z 520); top-left at (X, Y).
  TPanel(TRaceState& world, double x, double y, int kind);
  void Move() override;
  int Kind = 0;
};

class TSpeedArrow : public TRaceSprite {
 public:
  TSpeedArrow(TRaceState& world, double x, double y, double maxSpeed, double maxReverse);
  void Move() override;
  double MaxSpeed = 0.0;
  double MaxReverse = 0.0;
  double Needle = 0.0;
};

class TRadarArrow : public TRaceSprite {
 public:
  // Centred on (centreX, centreY).
  TRadarArrow(TRaceState& world, double centreX, double centreY);
  void Move() override;
};
