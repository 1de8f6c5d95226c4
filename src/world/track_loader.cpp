// Laying a read track into the race: the ground first, then the track's
// sprites in file order, and the waypoint, grid and line tables.
#include "race/track_file.h"
#include "world/lines.h"
#include "world/race_world.h"
#include "world/scenery.h"

void TRaceWorld::LoadTrack(const TRaceTables& tables) {
  new TBackground(*this);
  Waypoints = tables.Waypoints;
  WaypointCount = tables.WaypointCount;
  MarkedWaypointCount = tables.MarkedWaypointCount;
  CheckLineCount = tables.CheckLineCount;
  GridSlots = tables.GridSlots;
  for (const TTrackObject& object : tables.Objects) {
    const auto x = static_cast<float>(object.X);
    const auto y = static_cast<float>(object.Y);
    switch (object.Class) {
      case TTrackObjectClass::RoadPart:
        new TRoadPart(*this, x, y, object.Kind);
        break;
      case TTrackObjectClass::RoadRock:
        new TRoadRock(*this, x, y, object.Kind);
        break;
      case TTrackObjectClass::RoadPaint:
        new TRoadPaint(*this, x, y, object.Angle, object.Kind);
        break;
      case TTrackObjectClass::CheckLine:
        new TCheckLine(*this, object.X, object.Y, object.Kind);
        break;
      case TTrackObjectClass::FinishLine:
        new TFinishLine(*this, object.X, object.Y, object.Angle);
        break;
    }
  }
}
