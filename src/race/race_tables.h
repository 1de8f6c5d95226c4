#pragma once
// The tables a track fills for one race: the opponents' waypoint path, the
// starting grid, and the path distances that race places are measured along.
// Tables are indexed from 1, as the track data numbers them; entry 0 is unused.
#include <array>
#include <cstdint>

struct TWaypoint {
  double X = 0.0;
  double Y = 0.0;
  std::int32_t Order = 0;
  std::int32_t Kind = 0;
};

struct TGridSlot {
  double X = 0.0;
  double Y = 0.0;
  double Heading = 0.0;
};

inline constexpr std::int32_t MaxWaypoints = 255;
// Opponents record the kinds they have reached in a table indexed by kind;
// marked kinds run from 1 to the number of marked waypoints, so no kind above
// this is meaningful.
inline constexpr std::int32_t MaxWaypointKind = MaxWaypoints;
inline constexpr std::int32_t GridSlotCount = 9;

using TWaypointTable = std::array<TWaypoint, MaxWaypoints + 1>;
using TPathDistanceTable = std::array<double, MaxWaypoints + 1>;
using TGridSlotTable = std::array<TGridSlot, GridSlotCount + 1>;

// The waypoints of a path of WaypointCount that the table holds: a count
// outside 0..255 is taken as the nearest bound, so whatever a track file or a
// hand-made world holds, no index runs past the table.
std::int32_t boundedWaypointCount(std::int32_t WaypointCount);

// The waypoint after Current on a path of WaypointCount waypoints (bounded as
// above): back to 1 after the last, and 1 for a Current off the path. 0 when
// there is no path.
std::int32_t nextWaypoint(std::int32_t Current, std::int32_t WaypointCount);

// Sorts Waypoints[1..WaypointCount] by ascending Order, moving whole records;
// waypoints of equal Order keep their file order. Then PathDistance[i] is the
// distance along the path from waypoint 1 to waypoint i in units of ten
// pixels, so PathDistance[WaypointCount] is one lap without the closing leg.
// Entries past WaypointCount are 0. The count is bounded as above.
void PrepareWaypoints(TWaypointTable& Waypoints, std::int32_t WaypointCount,
                      TPathDistanceTable& PathDistance);

// Moves Waypoints[1..WaypointCount] by (DX, DY), with the rest of the world.
void shiftWaypoints(TWaypointTable& Waypoints, std::int32_t WaypointCount, double DX, double DY);
