#include "cars/car_world.h"

#include <cmath>

#include "platform/image_list_file.h"
#include "race/scenery.h"
#include "support/pictures.h"

namespace car_testing {

namespace {

void addPicture(platform::ImageListFile& file, const char* name, int frameW, int frameH,
                int frames) {
  file.pictures.push_back({name, static_cast<std::uint32_t>(frameW),
                           static_cast<std::uint32_t>(frameH),
                           testing_support::solidPng(frameW * frames, frameH, 0xFF808080u)});
}

}  // namespace

CarWorld::CarWorld() {
  game_.start();
  TForm1& f = form();
  f.LeaveScreen(f.CurrentScreen);
  f.CurrentScreen = gsRace;

  platform::ImageListFile pictures;
  for (const char* car : {"car1", "car2", "car3", "car4", "car5"}) {
    addPicture(pictures, car, kCarWidth, kCarHeight, 5);
  }
  addPicture(pictures, "arrows", 70, 10, 3);
  addPicture(pictures, "groundpoint", 2, 2, 1);
  addPicture(pictures, "dim", 20, 20, 1);
  addPicture(pictures, "speeder", 200, 134, 2);
  addPicture(pictures, "upspeeder", 200, 128, 1);
  addPicture(pictures, "blank", 6, 80, 1);
  addPicture(pictures, "radararrow", 24, 40, 1);
  addPicture(pictures, "roadstr", kRoadTile, kRoadTile, 1);
  const auto bytes = platform::serializeImageList(pictures);
  f.GameImageList.LoadFromMemory(bytes, "car test pictures");
  f.GameImageList.CreateTextures(f.OmegaScreen1);

  f.PlayerCar = nullptr;
  f.OpponentCars.fill(nullptr);
  f.OpponentCount = 0;
  f.WaypointCount = 0;
  f.MarkedWaypointCount = 0;
}

TPlayer& CarWorld::addPlayer(int carIndex, double heading) {
  auto* player = new TPlayer(&engine(), 396, 321, carIndex, "player", heading);
  form().PlayerCar = player;
  return *player;
}

TEnemyCar& CarWorld::addOpponent(double x, double y, int carIndex, double heading) {
  const int slot = form().OpponentCount;
  auto* opponent = new TEnemyCar(&engine(), x, y, carIndex, "enemy", heading, slot);
  form().OpponentCars[static_cast<std::size_t>(slot)] = opponent;
  return *opponent;
}

void CarWorld::setWaypoints(std::initializer_list<std::pair<double, double>> points,
                            std::initializer_list<int> kinds) {
  TForm1& f = form();
  f.WaypointCount = 0;
  f.MarkedWaypointCount = 0;
  for (const auto& [x, y] : points) {
    ++f.WaypointCount;
    f.Waypoints[static_cast<std::size_t>(f.WaypointCount)] = {x, y, f.WaypointCount, 0};
  }
  std::size_t i = 1;
  for (const int kind : kinds) {
    f.Waypoints[i++].Kind = kind;
    if (kind > 0)
      ++f.MarkedWaypointCount;
  }
  ::PrepareWaypoints(f.Waypoints, f.WaypointCount, f.PathDistance);
}

void CarWorld::addRoad(float x, float y) {
  new TRoadPart(&engine(), x, y, 1);
}

void CarWorld::frame() {
  engine().Move();
  form().ShiftWaypointsWithWorld();
  engine().Dead();
}

}  // namespace car_testing
