#pragma once
// What a track is made of, besides its lines: the tiled ground, road pieces,
// painted markings and obstacles. All are fixed to the ground and scroll with
// the world (race/race_state.h); the obstacles act on the cars.
#include <array>
#include <cstdint>

#include "race/geometry.h"
#include "race/race_state.h"

class TCar;

// A picture repeated over the whole screen.
class TBackgroundAbstract : public TRaceSprite {
 public:
  explicit TBackgroundAbstract(TRaceState& world);
  void Draw() override;
  // Extra tile columns and rows beyond the first.
  std::int32_t TilesX = 0;
  std::int32_t TilesY = 0;

 protected:
  void setTiles();
};

// The grass, scrolling at seven tenths of the track's speed so the track
// seems raised above it.
class TBackground : public TBackgroundAbstract {
 public:
  explicit TBackground(TRaceState& world);
  void Move() override;
};

// A road piece of kind 1 to 14, placed by its top-left corner.
class TRoadPart : public TRaceSprite {
 public:
  TRoadPart(TRaceState& world, float x, float y, int kind);
};

// A marking painted on the ground, centred on its point.
class TRoadPaint : public TRaceSprite {
 public:
  TRoadPaint(TRaceState& world, float x, float y, double angle, int kind);
};

// An obstacle: a block, rock or wall. It pushes cars back, turns and slows
// them, and warns the opponents' eyes.
class TRoadRock : public TRaceSprite {
 public:
  TRoadRock(TRaceState& world, float x, float y, int kind);
  void Move() override;

  TQuad Corners{};
  std::array<double, 4> CornerAngles{};
  std::array<bool, 8> HitOpponent{};
  bool HitPlayer = false;
  std::int32_t Kind = 0;

 private:
  // Who is pushed: the first player's car stays put and the world moves; a
  // player's car over the ground moves as far itself; an opponent is thrown
  // farther.
  enum class TRockPush : std::uint8_t { World, PlayerCar, Opponent };
  void respond(TCar& car, TRockPush push);
};
