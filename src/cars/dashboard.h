#pragma once
// The race indicators: the dashboard panels, the speedometer needle, the
// radar arrow toward the next checkpoint, and the smoke puffs behind cars.
#include "platform/sprite.h"

class TPanel : public TSprite {
 public:
  // Kind 0 "speeder" (Z 480), kind 1 "upspeeder" (Z 520); top-left at (X, Y).
  TPanel(TOmegaSprite* engine, double x, double y, int kind);
  void Move() override;
  int Kind = 0;
};

class TSpeedArrow : public TSprite {
 public:
  TSpeedArrow(TOmegaSprite* engine, double x, double y, double maxSpeed, double maxReverse);
  void Move() override;
  double MaxSpeed = 0.0;
  double MaxReverse = 0.0;
  double Needle = 0.0;
};

class TRadarArrow : public TSprite {
 public:
  // Centred on (centreX, centreY).
  TRadarArrow(TOmegaSprite* engine, double centreX, double centreY);
  void Move() override;
};

// A smoke puff at a car's smoke point; it grows, fades and frees itself.
class TDim : public TSprite {
 public:
  TDim(TOmegaSprite* engine, double x, double y);
  void Move() override;
  int Age = 1;
};
