#pragma once
// The arrows that turn around the player's car while the start lights run.
#include "race/race_state.h"

class TBegArrows : public TRaceSprite {
 public:
  // Centred on (x, y).
  TBegArrows(TRaceState& world, double x, double y);
  void Move() override;
};
