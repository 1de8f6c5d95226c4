#pragma once
// The arrows that turn around the player's car while the start lights run.
#include "platform/sprite.h"

class TBegArrows : public TSprite {
 public:
  // Centred on (x, y).
  TBegArrows(TOmegaSprite* engine, double x, double y);
  void Move() override;
};
