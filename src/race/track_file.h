#pragma once
// Track files: a flat run of 128-byte records, no header, no trailer. Each
// record places one object of the track, one waypoint of the opponents' path
// or one slot of the starting grid. All integers are signed 32-bit
// little-endian; note that y comes before x.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "race/race_tables.h"

inline constexpr std::size_t TrackRecordSize = 128;

struct TTrackRecord {
  std::int32_t Y = 0;
  std::int32_t X = 0;
  std::int32_t Type = 0;
  std::int32_t Param = 0;
  std::int32_t Number = 0;
};

// Record types that the race reads; any other type is skipped.
inline constexpr std::int32_t RecordWaypoint = 0;
inline constexpr std::int32_t RecordFirstRoadPart = 1;
inline constexpr std::int32_t RecordLastRoadPart = 14;
inline constexpr std::int32_t RecordRoadRock = 20;
inline constexpr std::int32_t RecordFlowersHorizontal = 53;
inline constexpr std::int32_t RecordFlowersVertical = 54;
inline constexpr std::int32_t RecordGridSlot = 88;
inline constexpr std::int32_t RecordStartLine = 99;
inline constexpr std::int32_t RecordCheckLine = 101;
inline constexpr std::int32_t RecordFinishLine = 105;
inline constexpr std::int32_t RecordInPlaceMark = 160;

// A track file that cannot be opened or read, or a track that cannot be
// raced. The race cannot be set up without its track, so the message names
// the file for the player.
class TTrackFileError : public std::runtime_error {
 public:
  TTrackFileError(const std::filesystem::path& file, const std::string& reason);
  // A track read whole that lacks what a race needs: one sentence a fault.
  static TTrackFileError unraceable(const std::filesystem::path& file,
                                    const std::vector<std::string>& problems);
  const std::filesystem::path& FileName() const { return file_; }

 private:
  struct WholeMessage {};
  TTrackFileError(WholeMessage, const std::filesystem::path& file, const std::string& message);

  std::filesystem::path file_;
};

// The whole records of a track file's bytes, in file order; a trailing piece
// shorter than a record is not read. Bytes 20 to 127 of a record are ignored.
std::vector<TTrackRecord> parseTrackRecords(std::span<const std::uint8_t> bytes);

// Reads and parses a track file. Throws TTrackFileError naming the file when
// it cannot be opened or read.
std::vector<TTrackRecord> readTrackFile(const std::filesystem::path& file);
// The same file's bytes, unparsed.
std::vector<std::uint8_t> readTrackBytes(const std::filesystem::path& file);

// The sprite classes a track record creates.
enum class TTrackObjectClass : std::uint8_t {
  RoadPart,
  RoadRock,
  RoadPaint,
  CheckLine,
  FinishLine
};

// One sprite to create, at the record's anchor as it stands: the top-left
// corner of a road piece, the left edge and vertical centre of the finish
// line, the centre of everything else.
struct TTrackObject {
  TTrackObjectClass Class = TTrackObjectClass::RoadPart;
  // Road piece kind 1 to 14, obstacle kind, marking kind (0, 1, 5 or 6), or
  // the checkpoint number of a line; 0 for the finish line.
  std::int32_t Kind = 0;
  double X = 0.0;
  double Y = 0.0;
  // Degrees, for the start line, the kind 0 marking and the finish line; 0
  // for all others (a checkpoint line is never rotated).
  double Angle = 0.0;
};

struct TRaceTables {
  TWaypointTable Waypoints{};
  std::int32_t WaypointCount = 0;
  // Waypoints whose kind is above 0: the marks that prove an opponent's lap.
  std::int32_t MarkedWaypointCount = 0;
  std::int32_t CheckLineCount = 0;
  // Every slot starts cleared, so a slot the track does not name puts a car
  // at (0, 0) heading 0 rather than where the previous race left it.
  TGridSlotTable GridSlots{};
  // The slots the track names: a slot may well lie at (0, 0) heading 0.
  std::array<bool, GridSlotCount + 1> GridSlotNamed{};
  // Filled by PrepareWaypoints once the waypoints are in driving order.
  TPathDistanceTable PathDistance{};
  // The track's sprites, in file order, which decides the drawing order of
  // overlapping pieces of the same layer.
  std::vector<TTrackObject> Objects;
  // Records skipped because they would write outside a table: a grid slot
  // outside 1 to 9, a waypoint past the 255th, a waypoint kind above 255.
  std::int32_t SkippedRecords = 0;
};

// Applies the records in file order. A record that would write outside a
// table is skipped whole and counted; the rest of the track still races.
TRaceTables buildRaceTables(std::span<const TTrackRecord> records);
