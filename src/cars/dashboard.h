#pragma once
// The race indicators: the dashboard panels, the speedometer needle, the
// radar arrow toward the next checkpoint, and the smoke puffs behind cars.
#include "race/race_world.h"

class TPanel : public TRaceSprite {
 public:
  // Kind 0 "speeder" (Z 480), kind 1 "upspeeder" (Z 520); top-left at (X, Y).
  TPanel(TRaceWorld& world, double x, double y, int kind);
  void Move() override;
  int Kind = 0;
};

class TSpeedArrow : public TRaceSprite {
 public:
  TSpeedArrow(TRaceWorld& world, double x, double y, double maxSpeed, double maxReverse);
  void Move() override;
  double MaxSpeed = 0.0;
  double MaxReverse = 0.0;
  double Needle = 0.0;
};

class TRadarArrow : public TRaceSprite {
 public:
  // Centred on (centreX, centreY).
  TRadarArrow(TRaceWorld& world, double centreX, double centreY);
  void Move() override;
};

// A smoke puff at a car's smoke point, left on the ground; it grows, fades
// and frees itself.
class TDim : public TRaceSprite {
 public:
  TDim(TRaceWorld& world, double x, double y);
  void Move() override;
  int Age = 1;
};
