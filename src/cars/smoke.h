#pragma once
// The smoke a car leaves behind it.
#include "race/race_state.h"

// A smoke puff at a car's smoke point, left on the ground; it grows, fades
// and frees itself.
class TDim : public TRaceSprite {
 public:
  TDim(TRaceState& world, double x, double y);
  void Move() override;
  int Age = 1;
};
