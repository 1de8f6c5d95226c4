// Reading a track into the race: the ground first, then the track's sprites
// in file order, and the waypoint, grid and line tables.
#include "app/form.h"
#include "race/lines.h"
#include "race/scenery.h"
#include "race/track_file.h"

// The ground sprite is created before anything else. The form's tables are assigned only after the
// whole file has been read and built, so a TTrackFileError from readTrackFile leaves the waypoint,
// grid and line fields as they were.
void TForm1::LoadTrackFile(const std::string& FileName) {
  new TBackground(&OmegaSprite1);
  const std::vector<TTrackRecord> records = readTrackFile(GamePath(FileName));
  const TRaceTables tables = buildRaceTables(records);
  Waypoints = tables.Waypoints;
  WaypointCount = tables.WaypointCount;
  MarkedWaypointCount = tables.MarkedWaypointCount;
  CheckLineCount = tables.CheckLineCount;
  GridSlots = tables.GridSlots;
  // Sprites are created in the order the objects come from buildRaceTables, which is file order,
  // and that order sets how overlapping pieces of one layer are drawn.
  for (const TTrackObject& object : tables.Objects) {
    const auto x = static_cast<float>(object.X);
    const auto y = static_cast<float>(object.Y);
    switch (object.Class) {
      case TTrackObjectClass::RoadPart:
        new TRoadPart(&OmegaSprite1, x, y, object.Kind);
        break;
      case TTrackObjectClass::RoadRock:
        new TRoadRock(&OmegaSprite1, x, y, object.Kind);
        break;
      case TTrackObjectClass::RoadPaint:
        new TRoadPaint(&OmegaSprite1, x, y, object.Angle, object.Kind);
        break;
      case TTrackObjectClass::CheckLine:
        // The two line classes take the double coordinates unchanged; the other three classes are
        // given float positions.
        new TCheckLine(&OmegaSprite1, object.X, object.Y, object.Kind);
        break;
      case TTrackObjectClass::FinishLine:
        new TFinishLine(&OmegaSprite1, object.X, object.Y, object.Angle);
        break;
    }
  }
}
