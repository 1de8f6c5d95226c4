/*
 * Turns a track file into race tables in three stages. readTrackBytes loads the raw bytes,
 * parseTrackRecords cuts them into fixed-size records, and buildRaceTables sorts each record by
 * type into waypoints, grid slots, line counts and a list of sprites to create. A failure to open
 * or read becomes a TTrackFileError that names the file. A record that would write past a table is
 * counted in SkippedRecords and not thrown. Unknown record types are dropped silently.
 */
#include "race/track_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Assembles four bytes, least significant first. Bytes 01 00 00 00 give 1, and FF FF FF FF give -1
// through the final cast. The caller must leave offset + 3 inside the span; parseTrackRecords does
// this through its loop condition.
std::int32_t readInt32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  const std::uint32_t value = static_cast<std::uint32_t>(bytes[offset]) |
                              (static_cast<std::uint32_t>(bytes[offset + 1]) << 8) |
                              (static_cast<std::uint32_t>(bytes[offset + 2]) << 16) |
                              (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
  return static_cast<std::int32_t>(value);
}

void addObject(TRaceTables& tables, TTrackObjectClass objectClass, std::int32_t kind,
               const TTrackRecord& record, double angle) {
  tables.Objects.push_back(
      {objectClass, kind, static_cast<double>(record.X), static_cast<double>(record.Y), angle});
}

// The count goes up before the write, so the first waypoint lands at index 1 and index 0 is never
// written. A negative kind is accepted but not counted as marked, since only kinds above 0 are.
void addWaypoint(TRaceTables& tables, const TTrackRecord& record) {
  if (tables.WaypointCount >= MaxWaypoints || record.Param > MaxWaypointKind) {
    ++tables.SkippedRecords;
    return;
  }
  ++tables.WaypointCount;
  tables.Waypoints[static_cast<std::size_t>(tables.WaypointCount)] = {
      static_cast<double>(record.X), static_cast<double>(record.Y), record.Number, record.Param};
  if (record.Param > 0)
    ++tables.MarkedWaypointCount;
}

// The record's Number is used directly as the slot index, 1 to GridSlotCount, and its Param is
// stored as the slot's third value. GridSlotNamed separates a named slot at (0, 0) from one the
// track never set.
void setGridSlot(TRaceTables& tables, const TTrackRecord& record) {
  if (record.Number < 1 || record.Number > GridSlotCount) {
    ++tables.SkippedRecords;
    return;
  }
  tables.GridSlots[static_cast<std::size_t>(record.Number)] = {static_cast<double>(record.X),
                                                               static_cast<double>(record.Y),
                                                               static_cast<double>(record.Param)};
  tables.GridSlotNamed[static_cast<std::size_t>(record.Number)] = true;
}

}  // namespace

TTrackFileError::TTrackFileError(const std::filesystem::path& file, const std::string& reason)
    : std::runtime_error("The track file \"" + file.string() + "\" cannot be read (" + reason +
                         ")."),
      file_(file) {}

// The private WholeMessage tag picks this constructor so the text from unraceable is used as it
// stands and is not wrapped in the "cannot be read" sentence.
TTrackFileError::TTrackFileError(WholeMessage, const std::filesystem::path& file,
                                 const std::string& message)
    : std::runtime_error(message), file_(file) {}

TTrackFileError TTrackFileError::unraceable(const std::filesystem::path& file,
                                            const std::vector<std::string>& problems) {
  // One line is added per problem. With an empty list the message is just this heading.
  std::string message = "The track file \"" + file.string() + "\" cannot be raced:";
  for (const std::string& problem : problems)
    message += "\n" + problem;
  return TTrackFileError(WholeMessage{}, file, message);
}

std::vector<TTrackRecord> parseTrackRecords(std::span<const std::uint8_t> bytes) {
  std::vector<TTrackRecord> records;
  records.reserve(bytes.size() / TrackRecordSize);
  // The loop compares the bytes left against a full record instead of testing at + 128 <= size, so
  // it cannot overflow. For example, 300 bytes give two records, and the last 44 bytes are
  // ignored.
  for (std::size_t at = 0; bytes.size() - at >= TrackRecordSize; at += TrackRecordSize) {
    records.push_back({readInt32(bytes, at), readInt32(bytes, at + 4), readInt32(bytes, at + 8),
                       readInt32(bytes, at + 12), readInt32(bytes, at + 16)});
  }
  return records;
}

std::vector<TTrackRecord> readTrackFile(const std::filesystem::path& file) {
  return parseTrackRecords(readTrackBytes(file));
}

std::vector<std::uint8_t> readTrackBytes(const std::filesystem::path& file) {
  // Cleared first so the error text comes from this open, not from some earlier failure.
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in)
    throw TTrackFileError(file, errno != 0 ? std::strerror(errno) : "cannot be opened");
  std::vector<std::uint8_t> bytes;
  char chunk[4096];
  // The read that hits the end of the file returns false but still fills gcount, so that last
  // partial chunk is appended. For example, a 300-byte file is appended in one pass, and the next
  // read with gcount 0 ends the loop.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.insert(bytes.end(), chunk, chunk + in.gcount());
  }
  // A read error (a folder in place of the file, a failing disk) sets badbit
  // where the end of the file only sets eofbit and failbit.
  if (in.bad() || !in.eof())
    throw TTrackFileError(file, "read error");
  return bytes;
}

// Each record type maps to one table or object: straights and corners 1 to 14 keep their Type as
// the road-part kind, an obstacle keeps its Number as its kind, and the start line (marking 1) and
// the in-place mark (marking 0) take Param as their angle. Flower records become markings 5 and 6,
// a check line keeps its checkpoint Number, and the finish line gets kind 0 and Param as its
// angle.
TRaceTables buildRaceTables(std::span<const TTrackRecord> records) {
  TRaceTables tables;
  for (const TTrackRecord& record : records) {
    switch (record.Type) {
      case RecordWaypoint:
        addWaypoint(tables, record);
        break;
      case RecordRoadRock:
        addObject(tables, TTrackObjectClass::RoadRock, record.Number, record, 0.0);
        break;
      case RecordFlowersHorizontal:
        addObject(tables, TTrackObjectClass::RoadPaint, 5, record, 0.0);
        break;
      case RecordFlowersVertical:
        addObject(tables, TTrackObjectClass::RoadPaint, 6, record, 0.0);
        break;
      case RecordGridSlot:
        setGridSlot(tables, record);
        break;
      case RecordStartLine:
        addObject(tables, TTrackObjectClass::RoadPaint, 1, record, record.Param);
        break;
      case RecordCheckLine:
        addObject(tables, TTrackObjectClass::CheckLine, record.Number, record, 0.0);
        // Counts check-line records, not distinct numbers, so a repeated number is counted twice.
        ++tables.CheckLineCount;
        break;
      case RecordFinishLine:
        addObject(tables, TTrackObjectClass::FinishLine, 0, record, record.Param);
        break;
      case RecordInPlaceMark:
        addObject(tables, TTrackObjectClass::RoadPaint, 0, record, record.Param);
        break;
      default:
        if (record.Type >= RecordFirstRoadPart && record.Type <= RecordLastRoadPart) {
          addObject(tables, TTrackObjectClass::RoadPart, record.Type, record, 0.0);
        }
        break;
    }
  }
  return tables;
}
