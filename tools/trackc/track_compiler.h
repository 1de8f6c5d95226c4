#pragma once
// Turns a track source into the records of a track file. The source only
// draws the road and places the scenery; everything the race derives from
// the road loop is worked out here: the opponents' waypoints, the marked
// waypoints, the checkpoint lines, the finish line under the painted start
// line and the starting grid.
#include <cstdint>
#include <vector>

#include "race/track_file.h"
#include "track_source.h"

struct CompiledTrack {
  std::vector<TTrackRecord> Records;
  // The opponents' path round one lap, pixels.
  double LapLength = 0.0;
};

// Throws SourceError for a source that does not make a raceable track.
CompiledTrack compileTrack(const TrackSource& source);

// The bytes of a track file: 128-byte records, y before x, little-endian,
// the reserved bytes zero.
std::vector<std::uint8_t> trackFileBytes(const std::vector<TTrackRecord>& records);
