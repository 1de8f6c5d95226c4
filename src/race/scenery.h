#pragma once
// What a track is made of, besides its lines: the tiled ground, road pieces,
// painted markings, obstacles, and the ground probes a car carries. Every
// world sprite adds the player's shift of the frame to its own position, so
// the track scrolls under the player's fixed car.
#include <array>
#include <cstdint>

#include "platform/sprite.h"
#include "race/geometry.h"

class TCar;

// A picture repeated over the whole screen.
class TBackgroundAbstract : public TSprite {
 public:
  explicit TBackgroundAbstract(TOmegaSprite* engine);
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
  explicit TBackground(TOmegaSprite* engine);
  void Move() override;
};

// A road piece of kind 1 to 14, placed by its top-left corner.
class TRoadPart : public TSprite {
 public:
  TRoadPart(TOmegaSprite* engine, float x, float y, int kind);
  void Move() override;
};

// A marking painted on the ground, centred on its point.
class TRoadPaint : public TSprite {
 public:
  TRoadPaint(TOmegaSprite* engine, float x, float y, double angle, int kind);
  void Move() override;
};

// An obstacle: a block, rock or wall. It pushes cars back, turns and slows
// them, and warns the opponents' eyes.
class TRoadRock : public TSprite {
 public:
  TRoadRock(TOmegaSprite* engine, float x, float y, int kind);
  void Move() override;

  TQuad Corners{};
  std::array<double, 4> CornerAngles{};
  std::array<bool, 8> HitOpponent{};
  bool HitPlayer = false;
  std::int32_t Kind = 0;

 private:
  void respond(TCar& car, bool isPlayer);
};

// The invisible point a car carries ahead of and behind its centre; it tells
// whether it lies on a road piece or marking.
class TGroundPoint : public TSprite {
 public:
  TGroundPoint(TOmegaSprite* engine, double x, double y, double probeAngle);
  void Move() override;
  bool OnRoad = false;
  double ProbeAngle = 0.0;
};
