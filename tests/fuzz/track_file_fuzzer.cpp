// Fuzzing of the track files: the record parser, the race tables the loader
// fills from the records, the race rules that index those tables, the rule
// of what a race needs and the track validator, all fed the same bytes. A track file comes from the
// game folder, where anything may have replaced it; whatever it holds, nothing may be written
// outside a table and nothing may crash.
//
// The rules compare the tables with what the records say, read here on their
// own: every accepted waypoint and grid slot in its place, every entry the
// file did not fill still cleared, every record past a table skipped and
// counted. The libFuzzer program is built by scripts/fuzz.sh; the test build
// replays the seed corpus (tests/fuzz/corpus/track_file) and the built tracks.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_entry.h"
#include "race/lap_rules.h"
#include "race/race_tables.h"
#include "race/raceability.h"
#include "race/track_file.h"
#include "race/track_road.h"
#include "race/track_validator.h"

namespace {

using Violations = std::vector<std::string>;
using Bytes = std::span<const std::uint8_t>;

// The largest number of opponents a race sets out.
constexpr std::int32_t MostOpponents = 7;

// Adds the message only when the rule fails and never stops early, so one input reports every rule
// it breaks at once.
void require(Violations& broken, bool holds, const std::string& what) {
  if (!holds)
    broken.push_back(what);
}

// Builds the value from four bytes, least significant first: the loop runs i = 3, 2, 1, 0. So
// bytes 01 00 00 00 give 1, and FF FF FF FF give -1 after the cast. The caller keeps at + 4 within
// the buffer.
std::int32_t int32At(Bytes bytes, std::size_t at) {
  std::uint32_t bits = 0;
  for (std::size_t i = 4; i-- > 0;)
    bits = (bits << 8) | bytes[at + i];
  return static_cast<std::int32_t>(bits);
}

// Exact comparison of doubles: the expected side holds the record's integers converted to double,
// so equality holds only if the tables kept exactly those values.
bool sameWaypoint(const TWaypoint& a, const TWaypoint& b) {
  return a.X == b.X && a.Y == b.Y && a.Order == b.Order && a.Kind == b.Kind;
}

bool sameSlot(const TGridSlot& a, const TGridSlot& b) {
  return a.X == b.X && a.Y == b.Y && a.Heading == b.Heading;
}

// The expected angle is 0.0 for record types whose Param is not used as an angle.
bool sameObject(const TTrackObject& a, const TTrackObject& b) {
  return a.Class == b.Class && a.Kind == b.Kind && a.X == b.X && a.Y == b.Y && a.Angle == b.Angle;
}

// The tables as the file describes them: waypoints up to the table's 255
// with a kind up to 255, grid slots 1 to 9, one sprite per scenery record.
struct Expected {
  // Accepted waypoints in file order, counted from 0, while the table entries they must match
  // start at 1.
  std::vector<TWaypoint> waypoints;
  // Accepted waypoints whose kind is above 0; a negative kind passes the acceptance test and
  // counts as unmarked.
  std::int32_t marked = 0;
  std::int32_t checkLines = 0;
  // Counts waypoint records past the cap or with a kind above MaxWaypointKind, and grid records
  // naming a slot outside 1 to GridSlotCount. Record types that match no case are not counted
  // here.
  std::int32_t skipped = 0;
  // Indexed by slot number, so entry 0 stays empty; a slot named twice keeps its last record.
  std::array<std::optional<TGridSlot>, GridSlotCount + 1> grid{};
  // One sprite per scenery record, in file order, matched index by index against the loaded
  // objects.
  std::vector<TTrackObject> objects;
  // Road-part records for which isRoadPiece holds; the other road parts still become sprites.
  std::int32_t roadPieces = 0;
  std::int32_t obstacles = 0;
  std::int32_t finishLines = 0;
  // How many records named each slot, repeats included. The validator rule needs this count
  // because it demands exactly one record per slot, while grid keeps only the last.
  std::array<std::int32_t, GridSlotCount + 1> slotNamed{};
};

// Rebuilds the tables from the records alone, without the loader, so the checks compare the loader
// against an independent reading. Each record lands in at most one table.
Expected expectedTables(const std::vector<TTrackRecord>& records) {
  Expected e;
  for (const TTrackRecord& r : records) {
    // Coordinates become doubles once, for every record type.
    const double x = r.X;
    const double y = r.Y;
    switch (r.Type) {
      case RecordWaypoint:
        // The cap is tested before appending, so once MaxWaypoints waypoints are taken, every
        // further waypoint record is skipped whatever its kind.
        if (e.waypoints.size() < static_cast<std::size_t>(MaxWaypoints) &&
            r.Param <= MaxWaypointKind) {
          // The record's Number becomes the waypoint's order and its Param the kind, which the
          // later sort by Order and the lap walk by Kind rely on.
          e.waypoints.push_back({x, y, r.Number, r.Param});
          e.marked += r.Param > 0 ? 1 : 0;
        } else {
          ++e.skipped;
        }
        break;
      case RecordGridSlot:
        // Slots count from 1. A record naming 0, a negative slot or one past GridSlotCount is
        // skipped instead of being stored at that index.
        if (r.Number >= 1 && r.Number <= GridSlotCount) {
          e.grid[static_cast<std::size_t>(r.Number)] =
              TGridSlot{x, y, static_cast<double>(r.Param)};
          // Counted apart from grid so repeated slot records stay visible.
          ++e.slotNamed[static_cast<std::size_t>(r.Number)];
        } else {
          ++e.skipped;
        }
        break;
      case RecordRoadRock:
        // A rock keeps its record Number as its kind and counts as an obstacle for the validator
        // check.
        e.objects.push_back({TTrackObjectClass::RoadRock, r.Number, x, y, 0.0});
        ++e.obstacles;
        break;
      case RecordFlowersHorizontal:
        // Both flower records become fixed paint kinds with no angle, whatever their Param and
        // Number.
        e.objects.push_back({TTrackObjectClass::RoadPaint, 5, x, y, 0.0});
        break;
      case RecordFlowersVertical:
        e.objects.push_back({TTrackObjectClass::RoadPaint, 6, x, y, 0.0});
        break;
      case RecordStartLine:
        // The start line, finish line and in-place mark all take their angle from Param.
        e.objects.push_back({TTrackObjectClass::RoadPaint, 1, x, y, static_cast<double>(r.Param)});
        break;
      case RecordCheckLine:
        e.objects.push_back({TTrackObjectClass::CheckLine, r.Number, x, y, 0.0});
        ++e.checkLines;
        break;
      case RecordFinishLine:
        e.objects.push_back({TTrackObjectClass::FinishLine, 0, x, y, static_cast<double>(r.Param)});
        ++e.finishLines;
        break;
      case RecordInPlaceMark:
        e.objects.push_back({TTrackObjectClass::RoadPaint, 0, x, y, static_cast<double>(r.Param)});
        break;
      default:
        // Types inside the road-part range keep their type as the sprite kind. A type outside
        // every case and outside the range yields nothing and is not counted as skipped.
        if (r.Type >= RecordFirstRoadPart && r.Type <= RecordLastRoadPart) {
          e.objects.push_back({TTrackObjectClass::RoadPart, r.Type, x, y, 0.0});
          e.roadPieces += isRoadPiece(r.Type) ? 1 : 0;
        }
        break;
    }
  }
  return e;
}

// The parser must give one record per whole TrackRecordSize chunk, dropping a trailing partial
// chunk. Each field must equal the four bytes at its offset: Y at 0, X at 4, Type at 8, Param at
// 12 and Number at 16.
void checkRecords(Violations& broken, Bytes bytes, const std::vector<TTrackRecord>& records) {
  require(broken, records.size() == bytes.size() / TrackRecordSize,
          "the parser read a number of records other than the whole records of the file");
  // Bounded by both sizes, so a parser that returns too many or too few records is reported by the
  // count rule without reading past either buffer.
  for (std::size_t i = 0; i < records.size() && i < bytes.size() / TrackRecordSize; ++i) {
    const std::size_t at = i * TrackRecordSize;
    const TTrackRecord& r = records[i];
    require(broken,
            r.Y == int32At(bytes, at) && r.X == int32At(bytes, at + 4) &&
                r.Type == int32At(bytes, at + 8) && r.Param == int32At(bytes, at + 12) &&
                r.Number == int32At(bytes, at + 16),
            "record " + std::to_string(i) + " reads other values than its bytes hold");
  }
}

// Checks every entry of each fixed table, not just the filled ones, so a write past the count
// shows up as a changed entry.
void checkTables(Violations& broken, const TRaceTables& tables, const Expected& e) {
  const auto count = static_cast<std::int32_t>(e.waypoints.size());
  require(broken, tables.WaypointCount == count, "the waypoint count");
  require(broken, tables.MarkedWaypointCount == e.marked, "the marked waypoint count");
  require(broken, tables.CheckLineCount == e.checkLines, "the checkpoint line count");
  require(broken, tables.SkippedRecords == e.skipped, "the count of skipped records");
  for (std::size_t i = 0; i < tables.Waypoints.size(); ++i) {
    // Entry i holds file waypoint i - 1. With 3 waypoints, entries 1 to 3 must match records 0 to
    // 2, and entry 0 and entries from 4 on must still equal a default TWaypoint.
    const bool filled = i >= 1 && i <= e.waypoints.size();
    require(broken, sameWaypoint(tables.Waypoints[i], filled ? e.waypoints[i - 1] : TWaypoint{}),
            filled ? "waypoint " + std::to_string(i) + " is not the file's"
                   : "waypoint entry " + std::to_string(i) + " was written outside the waypoints");
  }
  for (std::size_t slot = 0; slot < tables.GridSlots.size(); ++slot) {
    // A slot that no record named must equal a default TGridSlot and be marked unnamed.
    require(broken, sameSlot(tables.GridSlots[slot], e.grid[slot].value_or(TGridSlot{})),
            "grid slot " + std::to_string(slot) + " is not the file's last record for it");
    require(broken, tables.GridSlotNamed[slot] == e.grid[slot].has_value(),
            "grid slot " + std::to_string(slot) + " is marked named or not against the file");
  }
  // Loading leaves every path distance at 0; only PrepareWaypoints fills them, in checkRaceUse.
  for (const double distance : tables.PathDistance)
    require(broken, distance == 0.0, "the loader wrote path distances");
  // Sprites must match in number and in order.
  require(broken, tables.Objects.size() == e.objects.size(), "the number of sprites");
  for (std::size_t i = 0; i < tables.Objects.size() && i < e.objects.size(); ++i) {
    require(broken, sameObject(tables.Objects[i], e.objects[i]),
            "sprite " + std::to_string(i) + " is not the file's record");
  }
}

// What the race does with the tables once they are loaded.
void checkRaceUse(Violations& broken, const TRaceTables& tables, const Expected& e) {
  const std::int32_t count = tables.WaypointCount;
  // Works on copies, so the loaded tables stay as they were for checkRaceability and
  // checkValidator.
  TWaypointTable waypoints = tables.Waypoints;
  TPathDistanceTable distance{};
  // Expected to reorder entries 1 to count by Order and to fill the distances along that order.
  PrepareWaypoints(waypoints, count, distance);
  std::vector<TWaypoint> driving = e.waypoints;
  // A stable sort keeps waypoints with equal Order in file order, so the rule requires
  // PrepareWaypoints to order ties the same way.
  std::stable_sort(driving.begin(), driving.end(),
                   [](const TWaypoint& a, const TWaypoint& b) { return a.Order < b.Order; });
  for (std::size_t i = 0; i < waypoints.size(); ++i) {
    const bool filled = i >= 1 && i <= driving.size();
    require(broken, sameWaypoint(waypoints[i], filled ? driving[i - 1] : TWaypoint{}),
            "sorted waypoint entry " + std::to_string(i));
    // From entry 2 on, distances never fall. Entry 0, entry 1 and entries past the count stay 0.
    // With 3 waypoints: distance[1] = 0, distance[1] <= distance[2] <= distance[3], and
    // distance[4] on = 0.
    const bool along = i >= 2 && i <= driving.size();
    require(broken, along ? distance[i] >= distance[i - 1] : distance[i] == 0.0,
            "path distance " + std::to_string(i));
  }

  TWaypointTable shifted = tables.Waypoints;
  // Moves only the filled entries, by (7, -3); entry 0 and the entries past the count must not
  // move.
  shiftWaypoints(shifted, count, 7.0, -3.0);
  for (std::size_t i = 0; i < shifted.size(); ++i) {
    const bool filled = i >= 1 && i <= e.waypoints.size();
    const TWaypoint& before = tables.Waypoints[i];
    require(broken,
            shifted[i].X == (filled ? before.X + 7.0 : before.X) &&
                shifted[i].Y == (filled ? before.Y - 3.0 : before.Y),
            "shifted waypoint entry " + std::to_string(i));
  }

  // An opponent's target, from anywhere on or off the path, stays on it.
  const std::int32_t path = boundedWaypointCount(count);
  // The starts include -1, 0 and count + 1, all off the path, and count itself. path + 1 steps go
  // once round and wrap. Every step must land in 1 to path, or on 0 when the path is empty.
  for (const std::int32_t start : {-1, 0, 1, count, count + 1}) {
    std::int32_t at = start;
    for (std::int32_t step = 0; step <= path; ++step) {
      at = nextWaypoint(at, count);
      require(broken, path == 0 ? at == 0 : at >= 1 && at <= path,
              "the waypoint after " + std::to_string(start) + " is off the path");
    }
  }

  // An opponent on the grid, then one lap of its waypoints and the line.
  TOpponentLapState opponent = startingOpponentLapState(0, tables.MarkedWaypointCount);
  // On the grid, exactly kinds 1 to MarkedWaypointCount - 1 count as seen. With 4 marks, kinds 1,
  // 2 and 3 are seen, while kind 0 and kinds 4 on are not.
  for (std::size_t k = 0; k < opponent.KindSeen.size(); ++k) {
    const auto kind = static_cast<std::int32_t>(k);
    require(broken, opponent.KindSeen[k] == (kind >= 1 && kind < tables.MarkedWaypointCount),
            "kind " + std::to_string(k) + " seen on the grid");
  }
  TFinishOrder order;
  // Reaches each waypoint's kind in the sorted driving order; kinds here may be 0 or negative,
  // since such waypoints are accepted. Then the finish line is touched twice, and NextPlace may
  // end only at 1 or 2, so the second touch cannot hand the same opponent another place.
  for (std::int32_t i = 1; i <= count; ++i)
    reachWaypointKind(opponent, waypoints[static_cast<std::size_t>(i)].Kind);
  touchFinishLine(opponent, TRaceTime{}, 0, tables.MarkedWaypointCount, order);
  touchFinishLine(opponent, TRaceTime{}, 0, tables.MarkedWaypointCount, order);
  require(broken, order.NextPlace >= 1 && order.NextPlace <= 2, "one opponent took two places");

  // The player crosses the checkpoint lines in file order.
  TPlayerLapState player;
  // Only checkpoint-line sprites, in file order. Their kind is the record's Number, which may hold
  // any value. After each touch, NextCheckpoint must be 0 to CheckLineCount - 1, or 0 when the
  // track has no lines.
  for (const TTrackObject& object : tables.Objects) {
    if (object.Class != TTrackObjectClass::CheckLine)
      continue;
    touchCheckLine(player, object.Kind, tables.CheckLineCount);
    require(broken,
            player.NextCheckpoint >= 0 &&
                player.NextCheckpoint < std::max(tables.CheckLineCount, std::int32_t{1}),
            "the next checkpoint is not one of the track's lines");
  }
}

// A track the game takes for a race has what every race needs; each refusal
// is said in sentences.
void checkRaceability(Violations& broken, const TRaceTables& tables, const Expected& e) {
  // Tried with no opponents and with the most a race sets out.
  for (const std::int32_t opponents : {0, MostOpponents}) {
    const std::vector<std::string> problems = raceabilityProblems(tables, opponents);
    for (const std::string& problem : problems) {
      // Each refusal must be text of 2 to 399 characters ending in a period.
      require(broken, problem.size() > 1 && problem.size() < 400 && problem.back() == '.',
              "a refusal is not one short sentence: " + problem);
    }
    if (!problems.empty())
      continue;
    // Checked only when nothing is refused. The track needs at least 3 waypoints, 3 marked
    // waypoints and 3 checkpoint lines, exactly one finish line, and a named slot for the player
    // and each opponent. That means slots 1 to opponents + 1, so 8 slots with 7 opponents.
    require(broken, e.waypoints.size() >= 3 && e.marked >= 3 && e.checkLines >= 3,
            "a raceable track lacks waypoints, marks or lines");
    require(broken, e.finishLines == 1, "a raceable track has no single finish line");
    for (std::int32_t slot = 1; slot <= opponents + 1; ++slot) {
      require(broken, e.slotNamed[static_cast<std::size_t>(slot)] > 0,
              "a raceable track does not name grid slot " + std::to_string(slot));
    }
  }
}

void checkValidator(Violations& broken, Bytes bytes, const TRaceTables& tables, const Expected& e) {
  // The validator parses the bytes itself, so its counts must agree with the independent reading
  // for any file.
  const TrackReport report = validateTrack(bytes, MostOpponents);
  require(broken, report.Waypoints == static_cast<std::int32_t>(e.waypoints.size()),
          "the validator counts other waypoints");
  require(broken, report.MarkedWaypoints == e.marked, "the validator counts other marks");
  require(broken, report.CheckLines == e.checkLines, "the validator counts other lines");
  require(broken, report.RoadPieces == e.roadPieces, "the validator counts other road pieces");
  require(broken, report.Obstacles == e.obstacles, "the validator counts other obstacles");
  require(broken, std::isfinite(report.LapLength) && report.LapLength >= 0.0,
          "the lap length is not a length");
  // A trailing partial record or any skipped record must make the validator fail, since the loader
  // would not take every byte of the file.
  if (bytes.size() % TrackRecordSize != 0 || e.skipped > 0)
    require(broken, !report.ok(), "the validator passed a file the loader cannot take whole");
  if (!report.ok())
    return;
  // What the race relies on from a track that passed.
  require(broken, e.waypoints.size() >= 3 && e.marked >= 3 && e.checkLines >= 3,
          "a passed track lacks waypoints, marks or lines");
  require(broken, e.finishLines == 1, "a passed track has no single finish line");
  // Stricter than the raceability rule: every slot up to MostOpponents + 1 must be named exactly
  // once, not merely at least once.
  for (std::int32_t slot = 1; slot <= MostOpponents + 1; ++slot) {
    require(broken, e.slotNamed[static_cast<std::size_t>(slot)] == 1,
            "a passed track does not name grid slot " + std::to_string(slot) + " once");
  }
  require(broken, report.LapLength > 0.0, "a passed track has no lap");
  // The game must accept, with the most opponents, any track the validator passed.
  require(broken, raceabilityProblems(tables, MostOpponents).empty(),
          "the game refuses a track the validator passed");
}

Violations violationsOf(Bytes bytes) {
  Violations broken;
  // All checks share this one parse; only checkValidator reads the raw bytes again, through
  // validateTrack.
  const std::vector<TTrackRecord> records = parseTrackRecords(bytes);
  checkRecords(broken, bytes, records);
  const Expected expected = expectedTables(records);
  const TRaceTables tables = buildRaceTables(records);
  checkTables(broken, tables, expected);
  checkRaceUse(broken, tables, expected);
  checkRaceability(broken, tables, expected);
  checkValidator(broken, bytes, tables, expected);
  return broken;
}

}  // namespace

VANTORIX_FUZZ_ENTRY(trackFileFuzzEntry)(const std::uint8_t* data, std::size_t size) {
  // Hands all broken rules of this input to stopOnBrokenRule and returns what it gives.
  return fuzz_testing::stopOnBrokenRule(violationsOf(Bytes(data, size)));
}

#ifndef VANTORIX_FUZZER
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/corpus_files.h"

namespace {

Violations violationsOfText(const std::string& bytes) {
  // Views the string's characters as bytes without copying them.
  return violationsOf(Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace

TEST(TrackFileFuzzer, TheSeedCorpusKeepsTheRules) {
  fuzz_testing::expectCorpusKeepsTheRules(
      std::string(VANTORIX_SOURCE_DIR) + "/tests/fuzz/corpus/track_file", 10, violationsOfText);
}

TEST(TrackFileFuzzer, TheBuiltTracksKeepTheRules) {
  int tracks = 0;
  // Only .prd files in the game's Data folder count as tracks, and each must break no rule.
  for (const auto& file : fuzz_testing::corpusFiles(std::string(VANTORIX_GAME_DIR) + "/Data")) {
    if (std::filesystem::path(file.name).extension() != ".prd")
      continue;
    ++tracks;
    EXPECT_EQ(violationsOfText(file.bytes), Violations{}) << file.name;
  }
  // The count of twelve makes a missing or added track file fail this test until the number is
  // changed.
  EXPECT_EQ(tracks, 12);
}
#endif
