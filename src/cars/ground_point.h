#pragma once
// The ground probes a car carries ahead of and behind its centre: each says
// whether it lies on road, that is on a race sprite that counts as road
// (race/race_state.h), whatever the track made it of.
#include "race/race_state.h"

// The invisible point a car carries ahead of and behind its centre; it tells
// whether it lies on a road piece or marking. Its car places it.
class TGroundPoint : public TRaceSprite {
 public:
  TGroundPoint(TRaceState& world, double x, double y, double probeAngle);
  void Move() override;
  bool OnRoad = false;
  double ProbeAngle = 0.0;
};
