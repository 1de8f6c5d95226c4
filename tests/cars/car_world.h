#pragma once
// A race world of its own for the car tests, without a form or a window: a
// race session (world/race_session.h) over small race pictures of known sizes
// made in memory, read for their sizes as the headless races read theirs,
// and the player's input. Cars, opponents and waypoints are placed by hand
// and the sprites are stepped one frame at a time the way the race screen
// steps them.
#include <initializer_list>
#include <utility>

#include "cars/enemy_car.h"
#include "cars/player.h"
#include "platform/picture_list.h"
#include "world/race_session.h"
#include "world/race_world.h"

namespace car_testing {

// Every car picture is 40 x 60 in five frames; the road piece is 200 x 200,
// the grass 256 x 256, a block ("bigblocks") 60 x 60, a row of walls 300 x 40
// and a column 40 x 300.
inline constexpr int kCarWidth = 40;
inline constexpr int kCarHeight = 60;
inline constexpr int kRoadTile = 200;

class CarWorld {
 public:
  CarWorld();

  TRaceWorld& race() { return session_.world(); }
  TOmegaSprite& engine() { return session_.sprites(); }
  TPictureList& pictures() { return pictures_; }
  TCarTable& cars() { return session_.cars(); }

  // The player's car centred on (396, 321), in the world's PlayerCar.
  TPlayer& addPlayer(int carIndex = 0, double heading = 0.0);
  // An opponent centred on (x, y) in the next free slot.
  TEnemyCar& addOpponent(double x, double y, int carIndex = 0, double heading = 0.0);
  // Waypoints 1, 2, ... in driving order, with their kinds, and the path
  // distances the race set-up would compute.
  void setWaypoints(std::initializer_list<std::pair<double, double>> points,
                    std::initializer_list<int> kinds = {});
  // A road piece with its top-left at (x, y).
  void addRoad(float x, float y);

  // One race frame's sprite step: every sprite moves, the waypoints follow
  // the world, and the dead are freed.
  void frame();

  // The player's input, as key events would change it; the world gets it at
  // once for the player's car's next move.
  void press(TCarAction action);
  void release(TCarAction action);
  // The keyboard step of the player's move alone: the car drives by the
  // input, and the releases it acted on are gone from it.
  void drive(TPlayer& player);
  // The input as the last move left it.
  const TCarInput& input() const { return session_.world().InputLeft(); }

  // Whether the race screen is the one shown (an overlay on top gives the
  // opponents less grip).
  bool raceScreenShown = true;

 private:
  // The pictures outlive the session, whose sprites refer to them.
  TPictureList pictures_;
  TRaceSession session_;
};

}  // namespace car_testing
