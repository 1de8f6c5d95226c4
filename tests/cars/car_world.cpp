#include "cars/car_world.h"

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

CarWorld::CarWorld()
    : race_(TRaceServices{engine_, pictures_, random_, cars_, [this] { return raceScreenShown; }}) {
  random_.SetSeed(12345);
  std::int32_t currentCar = 0;
  std::int32_t lastCar = 0;
  BuildCarCatalogue(cars_, currentCar, lastCar);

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
  addPicture(pictures, "grass", 256, 256, 1);
  addPicture(pictures, "bigblocks", 60, 60, 8);
  addPicture(pictures, "horwalls", 300, 40, 5);
  addPicture(pictures, "vertwalls", 40, 300, 5);
  pictures_.LoadFromMemory(platform::serializeImageList(pictures), "car test pictures");
}

TPlayer& CarWorld::addPlayer(int carIndex, double heading) {
  auto* player = new TPlayer(race_, PlayerCarX, PlayerCarY, carIndex, "player", heading);
  race_.PlayerCar = player;
  return *player;
}

TEnemyCar& CarWorld::addOpponent(double x, double y, int carIndex, double heading) {
  return *new TEnemyCar(race_, x, y, carIndex, "enemy", heading, race_.OpponentCount);
}

void CarWorld::setWaypoints(std::initializer_list<std::pair<double, double>> points,
                            std::initializer_list<int> kinds) {
  race_.WaypointCount = 0;
  race_.MarkedWaypointCount = 0;
  for (const auto& [x, y] : points) {
    ++race_.WaypointCount;
    race_.Waypoints[static_cast<std::size_t>(race_.WaypointCount)] = {x, y, race_.WaypointCount, 0};
  }
  std::size_t i = 1;
  for (const int kind : kinds) {
    race_.Waypoints[i++].Kind = kind;
    if (kind > 0)
      ++race_.MarkedWaypointCount;
  }
  race_.PrepareWaypoints();
}

void CarWorld::addRoad(float x, float y) {
  new TRoadPart(race_, x, y, 1);
}

void CarWorld::frame() {
  engine_.Move();
  race_.ShiftWaypointsWithWorld();
  engine_.Dead();
  race_.GiveInput(race_.InputLeft());
}

void CarWorld::press(TCarAction action) {
  TCarInput next = race_.InputLeft();
  next.Press(action);
  race_.GiveInput(next);
}

void CarWorld::release(TCarAction action) {
  TCarInput next = race_.InputLeft();
  next.Release(action);
  race_.GiveInput(next);
}

void CarWorld::drive(TPlayer& player) {
  player.DriveByKeys(race_.TakePlayerInput());
  race_.GiveInput(race_.InputLeft());
}

}  // namespace car_testing
