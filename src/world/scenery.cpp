#include "world/scenery.h"

#include <algorithm>
#include <cmath>

#include "cars/enemy_car.h"
#include "cars/player.h"
#include "platform/picture.h"
#include "race/angles.h"
#include "race/race_frame.h"

namespace {

// The grass scrolls at seven tenths of the track's speed, so the track seems
// raised above it.
constexpr double kGrassShare = 0.7;

}  // namespace

TBackgroundAbstract::TBackgroundAbstract(TRaceState& world)
    : TRaceSprite(world, TRaceLayer::Ground) {}

void TBackgroundAbstract::setTiles() {
  TilesX = Width > 0 ? 800 / Width + 1 : 0;
  TilesY = Height > 0 ? 600 / Height + 1 : 0;
}

void TBackgroundAbstract::Draw() {
  if (!Visible || Image() == nullptr)
    return;
  // One wrap a frame keeps the tiles covering the screen as the ground
  // scrolls.
  if (X > 0) {
    X -= static_cast<float>(Width);
  } else if (X < -Width) {
    X += static_cast<float>(Width);
  }
  if (Y > 0) {
    Y -= static_cast<float>(Height);
  } else if (Y < -Height) {
    Y += static_cast<float>(Height);
  }
  TDrawParams params{Red, Green, Blue, Alpha, ScaleX, ScaleY, Angle, PivotX, PivotY};
  const TSpriteView& view = Engine()->View();
  if ((Traits & view.HiddenTraits) != 0 || Width <= 0 || Height <= 0)
    return;
  // The whole screen takes the tiles from the one at X on; a view moved
  // over the ground starts from the tile under its own top left corner.
  const int firstColumn = static_cast<int>(std::floor((-view.OffsetX - X) / Width));
  const int firstRow = static_cast<int>(std::floor((-view.OffsetY - Y) / Height));
  const int columns = std::max(TilesX, view.Width / std::max(Width, 1) + 1);
  const int rows = std::max(TilesY, view.Height / std::max(Height, 1) + 1);
  for (int c = firstColumn; c <= firstColumn + columns; ++c) {
    for (int r = firstRow; r <= firstRow + rows; ++r) {
      Image()->Draw(PatternIndex, static_cast<float>(RoundHalfAway(X + c * Width) + view.OffsetX),
                    static_cast<float>(RoundHalfAway(Y + r * Height) + view.OffsetY), params);
    }
  }
}

TBackground::TBackground(TRaceState& world) : TBackgroundAbstract(world) {
  SetImage(world.Picture("grass"));
  X = 0;
  Y = 0;
  SetZ(ZGrass);
  PatternIndex = 0;
  Alpha = 255;
  Angle = 0;
  setTiles();
  Red = Green = Blue = 255;
  ScaleX = ScaleY = 1;
  DrawMode = 0;
}

void TBackground::Move() {
  followWorld(kGrassShare);
}

TRoadPart::TRoadPart(TRaceState& world, float x, float y, int kind)
    : TRaceSprite(world, TRaceLayer::Road) {
  struct Look {
    const char* picture;
    int pattern;
  };
  // Kinds 3 to 10 have no picture: invisible road that still counts as road.
  static const Look looks[15] = {
      {nullptr, 0}, {"roadstr", 0},    {"roadstrvert", 0}, {nullptr, 0},      {nullptr, 0},
      {nullptr, 0}, {nullptr, 0},      {nullptr, 0},       {nullptr, 0},      {nullptr, 0},
      {nullptr, 0}, {"roadroters", 3}, {"roadroters", 2},  {"roadroters", 1}, {"roadroters", 0}};
  const Look look = kind >= 1 && kind <= 14 ? looks[kind] : Look{nullptr, 0};
  if (look.picture != nullptr) {
    SetImage(world.Picture(look.picture));
    Name = look.picture;
  }
  PatternIndex = look.pattern;
  X = x;
  Y = y;
  SetZ(ZRoad);
  Angle = 0;
}

TRoadPaint::TRoadPaint(TRaceState& world, float x, float y, double angle, int kind)
    : TRaceSprite(world, TRaceLayer::Road) {
  switch (kind) {
    case 0:
      SetImage(world.Picture("inplace"));
      Name = "inplace";
      break;
    case 1:
      SetImage(world.Picture("startline"));
      Name = "inplace";
      break;
    case 5:
      SetImage(world.Picture("romhor"));
      PatternIndex = world.Random(5);
      Name = "flower";
      break;
    case 6:
      SetImage(world.Picture("romver"));
      PatternIndex = world.Random(5);
      Name = "flower";
      break;
    default:
      break;
  }
  SetZ(ZRoadPaint);
  X = static_cast<float>(x - Width / 2.0);
  Y = static_cast<float>(y - Height / 2.0);
  PivotX = 0.5f;
  PivotY = 0.5f;
  Angle = static_cast<float>(angle);
}

TRoadRock::TRoadRock(TRaceState& world, float x, float y, int kind)
    : TRaceSprite(world, TRaceLayer::Ground), Kind(kind) {
  const auto randomAngle = [&world] { return static_cast<float>(world.Random(360) - 180); };
  Name = "roadrock";
  if (kind >= 1 && kind <= 7) {
    SetImage(world.Picture("bigblocks"));
    PatternIndex = world.Random(8);
    Angle = randomAngle();
  } else if (kind == 8) {
    SetImage(world.Picture("rock1"));
    PatternIndex = world.Random(5);
    Angle = randomAngle();
  } else if (kind == 9) {
    SetImage(world.Picture("ark"));
    PatternIndex = world.Random(3);
    Angle = randomAngle();
  } else if (kind >= 10 && kind <= 13) {
    static const char* const walls[4] = {"horwall", "vertwall", "horwalls", "vertwalls"};
    SetImage(world.Picture(walls[kind - 10]));
    PatternIndex = kind >= 12 ? world.WallPattern : 0;
    Name = "wall";
  }
  SetZ(ZObstacles);
  PivotX = 0.5f;
  PivotY = 0.5f;
  // A row of walls starts at its left edge, a column at its top edge.
  X = static_cast<float>(kind == 12 ? x : x - Width / 2.0);
  Y = static_cast<float>(kind == 13 ? y : y - Height / 2.0);
  const double phi = std::atan((Height / 2.0) / (Width / 2.0)) / RadiansPerDegree;
  CornerAngles = {180 - phi, phi - 180, -phi, phi};
}

void TRoadRock::Move() {
  followWorld();
  const double cx = X + Width / 2.0;
  const double cy = Y + Height / 2.0;
  Corners = rectangleCorners(X, Y, Width, Height, Angle);
  const std::span<TEnemyCar* const> opponents = World.Opponents();
  for (std::size_t i = 0; i < opponents.size(); ++i) {
    HitOpponent[i] = QuadsOverlap(Corners, opponents[i]->Corners);
  }
  for (std::size_t i = 0; i < opponents.size(); ++i) {
    if (HitOpponent[i])
      respond(*opponents[i], TRockPush::Opponent);
  }
  HitPlayer = false;
  for (TPlayer* player : World.Players()) {
    bool hit = false;
    if (HypotBelow(player->CentreX() - cx, player->CentreY() - cy, 200))
      hit = QuadsOverlap(Corners, player->Corners);
    if (player->Seat == 0)
      HitPlayer = hit;
    if (hit)
      respond(*player, player->Seat == 0 ? TRockPush::World : TRockPush::PlayerCar);
  }
  // Warn the opponents' front eyes of the rock ahead; a push of the player
  // has moved it with the world since its corners were taken.
  const double centreX = X + Width / 2.0;
  const double centreY = Y + Height / 2.0;
  for (TEnemyCar* opponent : opponents) {
    if (!HypotBelow(opponent->CentreX() - centreX, opponent->CentreY() - centreY, 200))
      continue;
    for (int e = 0; e < 2; ++e) {
      TEye& eye = opponent->Eyes[static_cast<std::size_t>(e)];
      const TQuad square{{{eye.X - 10, eye.Y - 10},
                          {eye.X - 10, eye.Y + 10},
                          {eye.X + 10, eye.Y + 10},
                          {eye.X + 10, eye.Y - 10}}};
      if (QuadsOverlap(square, Corners))
        eye.Blocked = true;
    }
  }
}

void TRoadRock::respond(TCar& car, TRockPush push) {
  const double px = X + Width / 2.0;
  const double py = Y + Height / 2.0;
  const double qx = car.CentreX();
  const double qy = car.CentreY();
  const double length = std::hypot(px - qx, py - qy);
  const double nx = length > 0 ? (px - qx) / length : 1.0;
  const double ny = length > 0 ? (py - qy) / length : 1.0;
  const double ux = std::cos(car.MotionHeading * RadiansPerDegree);
  const double uy = std::sin(car.MotionHeading * RadiansPerDegree);
  const double pushX = std::fabs(ux) / 2 + 0.5;
  const double pushY = std::fabs(uy) / 2 + 0.5;
  if (push == TRockPush::World) {
    // The player's car stays put: the world, this rock included, moves away.
    World.ShiftWorld(pushX * nx * 2, pushY * ny * 2);
  } else if (push == TRockPush::PlayerCar) {
    // As far as the world would move under the first player's car.
    car.X = static_cast<float>(car.X - pushX * nx * 2);
    car.Y = static_cast<float>(car.Y - pushY * ny * 2);
  } else {
    car.X = static_cast<float>(car.X - pushX * nx * 14);
    car.Y = static_cast<float>(car.Y - pushY * ny * 14);
  }
  const double dot = nx * ux + ny * uy;
  const double cross = nx * uy - ny * ux;
  const double k = (2 - 2 * cross) * 4;
  // Exactly head-on the car keeps its speed and heading; rounding must not
  // turn a straight hit into a hard turn one way or the other.
  if (std::fabs(cross) < 1e-9)
    return;
  // Ahead, the turn takes the direction of travel away from the rock.
  const double turn = (dot > 0) == (cross > 0) ? k : -k;
  car.MotionHeading += turn;
  car.Heading += turn;
  car.Speed *= dot > 0 ? (0.5 - dot) / 2 + 0.7 : (dot + 0.5) / 2 + 0.7;
}
