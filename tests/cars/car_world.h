#pragma once
// A headless game with small race pictures of known sizes, for the car
// tests: cars, opponents and waypoints are placed by hand and the sprites are
// stepped one frame at a time the way the race screen steps them.
#include <initializer_list>
#include <utility>

#include "app/form.h"
#include "cars/enemy_car.h"
#include "cars/player.h"
#include "support/headless_game.h"

namespace car_testing {

// Every car picture is 40 x 60 in five frames; the road piece is 200 x 200.
inline constexpr int kCarWidth = 40;
inline constexpr int kCarHeight = 60;
inline constexpr int kRoadTile = 200;

class CarWorld {
 public:
  CarWorld();

  TForm1& form() { return game_.form(); }
  TOmegaSprite& engine() { return game_.form().OmegaSprite1; }
  testing_support::HeadlessGame& game() { return game_; }

  // The player's car centred on (396, 321), registered with the form.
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

  // The player's keys, as the form's key events set them.
  void press(std::uint16_t key) { form().FormKeyDown(key); }
  void release(std::uint16_t key) { form().FormKeyUp(key); }

 private:
  testing_support::HeadlessGame game_;
};

}  // namespace car_testing
