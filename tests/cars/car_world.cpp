/*
 * Builds the car tests' race world. The constructor starts a race session over an in-memory
 * picture list, and the helpers place cars and waypoints and step the race one frame at a time.
 * Input always passes through the world: each helper reads what the last move left, changes it or
 * lets a car act on it, and hands it back with GiveInput.
 */
#include "cars/car_world.h"

#include "platform/image_list_file.h"
#include "support/pictures.h"
#include "world/scenery.h"

namespace car_testing {

namespace {

// The strip is frames pictures wide and one high; the stored frame size is what divides it into
// frames.
void addPicture(platform::ImageListFile& file, const char* name, int frameW, int frameH,
                int frames) {
  file.pictures.push_back({name, static_cast<std::uint32_t>(frameW),
                           static_cast<std::uint32_t>(frameH),
                           testing_support::solidPng(frameW * frames, frameH, 0xFF808080u)});
}

}  // namespace

// The callback reads raceScreenShown each time it is called, so a test can change the flag after
// construction.
CarWorld::CarWorld() : session_(pictures_, [this] { return raceScreenShown; }) {
  // A fixed seed makes every run draw the same random numbers.
  session_.random().SetSeed(12345);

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
  auto* player = new TPlayer(race(), PlayerCarX, PlayerCarY, carIndex, "player", heading);
  race().PlayerCar = player;
  return *player;
}

TEnemyCar& CarWorld::addOpponent(double x, double y, int carIndex, double heading) {
  return *new TEnemyCar(race(), x, y, carIndex, "enemy", heading, race().OpponentCount);
}

void CarWorld::setWaypoints(std::initializer_list<std::pair<double, double>> points,
                            std::initializer_list<int> kinds) {
  TRaceWorld& world = race();
  world.WaypointCount = 0;
  world.MarkedWaypointCount = 0;
  for (const auto& [x, y] : points) {
    ++world.WaypointCount;
    // Waypoints are numbered from 1, so slot 0 stays unused; kinds are applied from slot 1 in the
    // same order, and only positive kinds count as marked.
    world.Waypoints[static_cast<std::size_t>(world.WaypointCount)] = {x, y, world.WaypointCount, 0};
  }
  std::size_t i = 1;
  for (const int kind : kinds) {
    world.Waypoints[i++].Kind = kind;
    if (kind > 0)
      ++world.MarkedWaypointCount;
  }
  world.PrepareWaypoints();
}

void CarWorld::addRoad(float x, float y) {
  new TRoadPart(race(), x, y, 1);
}

void CarWorld::frame() {
  engine().Move();
  race().ShiftWaypointsWithWorld();
  engine().Dead();
  // Giving back the input left by this frame's moves readies it for the next frame.
  race().GiveInput(race().InputLeft());
}

void CarWorld::press(TCarAction action) {
  TCarInput next = race().InputLeft();
  next.Press(action);
  race().GiveInput(next);
}

void CarWorld::release(TCarAction action) {
  TCarInput next = race().InputLeft();
  next.Release(action);
  race().GiveInput(next);
}

void CarWorld::drive(TPlayer& player) {
  player.DriveByKeys(race().TakePlayerInput());
  race().GiveInput(race().InputLeft());
}

}  // namespace car_testing
