#pragma once
// Checks a track file against everything a race relies on: the road is one
// closed loop, the opponents' waypoints go once round it on the road, the
// checkpoint lines and the marked waypoints come in driving order, the one
// finish line crosses the road under the painted start line, the grid holds
// every car on the road behind the line, and no obstacle stands on the line
// the opponents drive.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// What the checks need to know of the race pictures: the collision size of
// every obstacle kind, as the race image list holds it.
struct ObstacleSize {
  double Width = 10.0;
  double Height = 10.0;
  // Turned by a random angle when the race is built.
  bool Turned = false;
};
ObstacleSize obstacleSize(std::int32_t kind);

// Obstacles keep this far from the opponents' line: a car there still passes
// with room to spare, and the opponents' eyes do not see the obstacle.
inline constexpr double RacingLineClearance = 48.0;
// Marked waypoints and checkpoint lines keep this far from the finish line
// along the road, so that one crossing cannot prove two laps.
inline constexpr double FinishLineClearance = 400.0;

struct TrackReport {
  std::vector<std::string> Problems;
  // The waypoint path round the loop, closing leg included, in pixels.
  double LapLength = 0.0;
  std::int32_t RoadPieces = 0;
  std::int32_t Waypoints = 0;
  std::int32_t MarkedWaypoints = 0;
  std::int32_t CheckLines = 0;
  std::int32_t Obstacles = 0;

  bool ok() const { return Problems.empty(); }
};

// Checks the bytes of a track file raced with `opponents` opponents.
TrackReport validateTrack(std::span<const std::uint8_t> bytes, std::int32_t opponents);
