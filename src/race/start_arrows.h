#pragma once
// The arrows that turn around the player's car while the start lights run.
#include "race/race_world.h"

class TBegArrows : public TRaceSprite {
 public:
  // Centred on (x, y).
  TBegArrows(TRaceWorld& world, double x, double y);
  void Move() override;
};
