#pragma once
// The lines of a track: numbered checkpoint lines that prove the player's
// lap (only the next one to cross is shown), and the finish line, which
// counts laps and writes every arriving car into the results.
#include <array>
#include <cstdint>

#include "race/geometry.h"
#include "race/race_state.h"

class TCheckLine : public TRaceSprite {
 public:
  TCheckLine(TRaceState& world, double x, double y, int checkNumber);
  void Move() override;

  std::int32_t CheckNumber = 0;
  TQuad Corners{};
  std::array<double, 4> CornerAngles{};
  std::int32_t PulseDirection = 1;
};

class TFinishLine : public TRaceSprite {
 public:
  // Its left edge at x, its centre at y, turned by angle degrees.
  TFinishLine(TRaceState& world, double x, double y, double angle);
  void Move() override;

  TQuad Corners{};
  std::array<double, 4> CornerAngles{};
};
