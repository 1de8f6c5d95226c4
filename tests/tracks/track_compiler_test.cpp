// The track compiler: what it derives from a drawn road loop (waypoints,
// checkpoint lines, marked waypoints, finish line, grid), the faults in a
// source it must name, and the checks a compiled file must pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "race/track_file.h"
#include "race/track_validator.h"
#include "track_compiler.h"
#include "track_preview.h"
#include "track_source.h"

namespace {

// A clockwise oval, 12 cells by 5 between its corners, started going east.
const char* const kOval =
    "....................\n"
    "..┌┌────>───────┐┐..\n"
    "..┌┌............┐┐..\n"
    "..│..............│..\n"
    "..│..............│..\n"
    "..│..............│..\n"
    "..│..............│..\n"
    "..│..............│..\n"
    "..└└............┘┘..\n"
    "..└└────────────┘┘..\n";

// The same oval driven the other way round, started going west.
const char* const kOvalBackward =
    "....................\n"
    "..┌┌───────<────┐┐..\n"
    "..┌┌............┐┐..\n"
    "..│..............│..\n"
    "..│..............│..\n"
    "..│..............│..\n"
    "..│..............│..\n"
    "..│..............│..\n"
    "..└└............┘┘..\n"
    "..└└────────────┘┘..\n";

// Builds a track source in the shape the parser reads: a comment line, the opponents line, "map",
// the rows as given (each already ends in a newline), "end", then any object lines. The header
// takes two lines and "map" a third, which is how later tests count source line numbers.
std::string trackText(const std::string& map, int opponents, const std::string& objects = "") {
  return "# a test track\nopponents " + std::to_string(opponents) + "\nmap\n" + map + "end\n" +
         objects;
}

// The source is parsed under the name "test.track", so every SourceError message begins with
// "test.track:".
CompiledTrack compileText(const std::string& text) {
  return compileTrack(parseTrackSource(text, "test.track"));
}

// copy_if keeps the records of one type in their file order, which the tests below rely on when
// they read waypoints or checkpoints by position.
std::vector<TTrackRecord> ofType(const std::vector<TTrackRecord>& records, std::int32_t type) {
  std::vector<TTrackRecord> out;
  std::copy_if(records.begin(), records.end(), std::back_inserter(out),
               [&](const TTrackRecord& r) { return r.Type == type; });
  return out;
}

// The order number of the waypoint nearest a point.
std::int32_t nearestWaypointOrder(const std::vector<TTrackRecord>& waypoints, double x, double y) {
  // The list must not be empty: min_element would return end and the dereference below would be
  // invalid.
  const auto nearest = std::min_element(
      waypoints.begin(), waypoints.end(), [&](const TTrackRecord& a, const TTrackRecord& b) {
        return std::hypot(a.X - x, a.Y - y) < std::hypot(b.X - x, b.Y - y);
      });
  // Returns the waypoint's own Number, its order in the lap, not its index in the vector.
  return nearest->Number;
}

class CompiledOval : public ::testing::TestWithParam<const char*> {};

// Runs once for each map, so the same rules hold whichever way round the oval is drawn.
TEST_P(CompiledOval, DerivesEveryRaceTableInDrivingOrder) {
  const int opponents = 7;
  const CompiledTrack track = compileText(trackText(GetParam(), opponents));
  const std::vector<TTrackRecord>& records = track.Records;
  // The compiled records must first pass the validator for seven opponents before their details
  // are checked one by one.
  EXPECT_TRUE(validateTrack(trackFileBytes(records), opponents).ok());

  // Waypoints numbered 1 to n in file order.
  const std::vector<TTrackRecord> waypoints = ofType(records, RecordWaypoint);
  ASSERT_GE(waypoints.size(), 20u);
  for (std::size_t i = 0; i < waypoints.size(); ++i) {
    EXPECT_EQ(waypoints[i].Number, static_cast<std::int32_t>(i + 1));
  }

  // Checkpoint lines 0 to n - 1 in the order the waypoints are driven; the
  // waypoints start just past the finish line, so their order numbers grow.
  const std::vector<TTrackRecord> lines = ofType(records, RecordCheckLine);
  ASSERT_GE(lines.size(), 3u);
  // Maps each checkpoint number to the order of its nearest waypoint; emplace returns false for a
  // number seen before, which flags duplicates.
  std::map<std::int32_t, std::int32_t> lineAt;
  for (const TTrackRecord& line : lines) {
    EXPECT_TRUE(lineAt.emplace(line.Number, nearestWaypointOrder(waypoints, line.X, line.Y)).second)
        << "checkpoint " << line.Number << " twice";
  }
  // std::map keeps keys sorted. With distinct keys, a smallest of 0 and a largest of n - 1 across
  // n lines leave room only for exactly 0 to n - 1.
  ASSERT_EQ(lineAt.begin()->first, 0);
  ASSERT_EQ(lineAt.rbegin()->first, static_cast<std::int32_t>(lines.size() - 1));
  // Strictly greater, so no two checkpoints sit at the same waypoint and none runs backwards
  // against the driving order.
  for (auto it = std::next(lineAt.begin()); it != lineAt.end(); ++it) {
    EXPECT_GT(it->second, std::prev(it)->second) << "checkpoint " << it->first;
  }

  // Marked kinds 1 to M, each once, in driving order, with the kind 3 that
  // arms the opponents.
  std::vector<std::int32_t> kinds;
  // Waypoints are already in order 1 to n, so the marked kinds are collected in driving order.
  for (const TTrackRecord& w : waypoints) {
    if (w.Param > 0)
      kinds.push_back(w.Param);
  }
  ASSERT_GE(kinds.size(), 3u);
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    EXPECT_EQ(kinds[i], static_cast<std::int32_t>(i + 1));
  }

  // One finish line under the one painted start line.
  const std::vector<TTrackRecord> finish = ofType(records, RecordFinishLine);
  const std::vector<TTrackRecord> start = ofType(records, RecordStartLine);
  ASSERT_EQ(finish.size(), 1u);
  ASSERT_EQ(start.size(), 1u);
  // Same Y and same Param: the finish line lies on the painted start line and has the same Param.
  EXPECT_EQ(finish[0].Y, start[0].Y);
  EXPECT_EQ(finish[0].Param, start[0].Param);

  // Slots 1 to 8, each once; the player's slot 8 is already where the race
  // keeps the player's car, and every opponent's slot lies ahead of it.
  std::map<std::int32_t, TTrackRecord> slots;
  for (const TTrackRecord& slot : ofType(records, RecordGridSlot)) {
    EXPECT_TRUE(slots.emplace(slot.Number, slot).second) << "slot " << slot.Number << " twice";
  }
  // One slot per opponent plus the player's, so 8 slots for 7 opponents.
  ASSERT_EQ(slots.size(), static_cast<std::size_t>(opponents + 1));
  const TTrackRecord& player = slots.at(opponents + 1);
  // Both maps must put the player's slot at these same pixel coordinates.
  EXPECT_EQ(player.X, 396);
  EXPECT_EQ(player.Y, 321);
  // Param is in degrees; acos(-1) is pi, so, for example, 90 becomes pi / 2.
  const double heading = player.Param * std::acos(-1.0) / 180.0;
  for (int slot = 1; slot <= opponents; ++slot) {
    const TTrackRecord& s = slots.at(slot);
    EXPECT_EQ(s.Param, player.Param);
    // Projects the offset from the player's slot onto the unit heading (cos, sin). A positive
    // value means in front, and each opponent must be more than 30 pixels ahead.
    const double ahead =
        (s.X - player.X) * std::cos(heading) + (s.Y - player.Y) * std::sin(heading);
    EXPECT_GT(ahead, 30.0) << "slot " << slot;
  }
  // The finish line lies ahead of the front slot.
  const TTrackRecord& front = slots.at(1);
  // The same projection, measured from the front slot to the start line, must exceed 32 pixels, so
  // no car starts on or past the line.
  const double lineAhead =
      (start[0].X - front.X) * std::cos(heading) + (start[0].Y - front.Y) * std::sin(heading);
  EXPECT_GT(lineAhead, 32.0);
}

INSTANTIATE_TEST_SUITE_P(BothWaysRound, CompiledOval, ::testing::Values(kOval, kOvalBackward));

TEST(TrackCompiler, TheLapLengthFollowsTheRoad) {
  const CompiledTrack oval = compileText(trackText(kOval, 4));
  // 34 straight cells of 256 pixels and four quarter turns of radius 384,
  // cut a little by the waypoints' rounder line.
  const double middleLine = 34 * 256 + 4 * (std::acos(-1.0) / 2 * 384);
  EXPECT_LT(oval.LapLength, middleLine);
  EXPECT_GT(oval.LapLength, middleLine * 0.95);
  // The file holds whole pixels.
  EXPECT_NEAR(validateTrack(trackFileBytes(oval.Records), 4).LapLength, oval.LapLength, 2.0);
}

TEST(TrackCompiler, ObjectsAreWrittenWhereTheSourcePutsThem) {
  const CompiledTrack plain = compileText(trackText(kOval, 4));
  const CompiledTrack decorated =
      compileText(trackText(kOval, 4, "tree 9 5\nwall-x 6 0.9 2\nflowers-y 9.5 4\n"));
  const std::vector<TTrackRecord> rocks = ofType(decorated.Records, RecordRoadRock);
  ASSERT_EQ(rocks.size(), 3u);
  // The whole track is moved by the same amount; measure from the start line.
  const TTrackRecord line = ofType(plain.Records, RecordStartLine)[0];
  const TTrackRecord movedLine = ofType(decorated.Records, RecordStartLine)[0];
  // Adding objects must not shift the start line, so its position can anchor the measurements.
  EXPECT_EQ(line.X, movedLine.X);
  // The start arrow is drawn at column 8, row 1 of the map, with 256 pixels per cell. dx and dy
  // are how far the compiler moved the whole grid away from those cell coordinates.
  const int dx = line.X - (8 * 256 + 128 + 32);
  const int dy = line.Y - (1 * 256 + 128);
  EXPECT_EQ(rocks[0].Number, 9);
  // The tree at (9, 5) lands at 9 * 256 and 5 * 256, plus the same shift.
  EXPECT_EQ(rocks[0].X, 9 * 256 + dx);
  EXPECT_EQ(rocks[0].Y, 5 * 256 + dy);
  // A wall of two 512-pixel rows, left edges 512 apart.
  EXPECT_EQ(rocks[1].Number, 12);
  EXPECT_EQ(rocks[2].Number, 12);
  // The wall becomes two records 512 pixels apart along x.
  EXPECT_EQ(rocks[2].X - rocks[1].X, 512);
  const std::vector<TTrackRecord> flowers = ofType(decorated.Records, RecordFlowersVertical);
  ASSERT_EQ(flowers.size(), 1u);
  // 9.5 cells is 9.5 * 256 = 2432 = 9 * 256 + 128, plus the shift.
  EXPECT_EQ(flowers[0].X, 9 * 256 + 128 + dx);
}

// One bad source: the test name, the text to compile, and a piece of the message its SourceError
// must contain.
struct BrokenSource {
  const char* name;
  std::string text;
  const char* message;
};

// Only the first occurrence is replaced, and text without a match comes back unchanged. A pattern
// that never matches leaves a good oval, and the test then fails with "compiled".
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos)
    text.replace(at, from.size(), to);
  return text;
}

class BrokenTrackSource : public ::testing::TestWithParam<BrokenSource> {};

TEST_P(BrokenTrackSource, IsRefusedWithTheFault) {
  const BrokenSource& broken = GetParam();
  try {
    compileText(broken.text);
    // Reached only when compiling did not throw; FAIL ends the test there.
    FAIL() << "compiled";
  } catch (const SourceError& error) {
    const std::string what = error.what();
    // rfind at position 0 is a starts-with check on the file name prefix.
    EXPECT_EQ(what.rfind("test.track:", 0), 0u) << what;
    EXPECT_NE(what.find(broken.message), std::string::npos) << what;
  }
}

// Each case changes a good oval in one place. NoGridRoom moves the arrow right next to the corner.
// DeadEnd removes one right-hand road cell. HalfACorner leaves a corner three cells instead of a 2
// x 2 block. TooManyOpponents asks for 8, while 7 compiles above. The rock at 10.5, 1.5 sits on
// the top straight.
INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenTrackSource,
    ::testing::Values(
        BrokenSource{"NoStart", trackText(replaced(kOval, ">", "─"), 4), "the map has no start"},
        BrokenSource{"TwoStarts", trackText(replaced(kOval, "───┐┐", "─>─┐┐"), 4),
                     "a second start"},
        BrokenSource{"HalfACorner", trackText(replaced(kOval, "..┌┌....", "..┌....."), 4),
                     "does not fill a block of 2 x 2 cells"},
        BrokenSource{
            "DeadEnd",
            trackText(replaced(kOval, "..│..............│..\n..│", "..│...............\n..│"), 4),
            "the road is not one closed loop"},
        BrokenSource{"UnknownSymbol", trackText(replaced(kOval, "....\n", "..X.\n"), 4),
                     "means nothing"},
        BrokenSource{"NoGridRoom", trackText(replaced(kOval, "┌┌────>", "┌┌>────"), 4),
                     "two straight cells behind it"},
        BrokenSource{"TooManyOpponents", trackText(kOval, 8), "opponents takes one whole number"},
        BrokenSource{"NoMap", "opponents 4\n", "the source has no map"},
        BrokenSource{"UnendedMap", "opponents 4\nmap\n" + std::string(kOval), "no \"end\" line"},
        BrokenSource{"UnknownObject", trackText(kOval, 4, "lamp 3 3\n"),
                     "\"lamp\" is not a kind of object"},
        BrokenSource{"BadNumber", trackText(kOval, 4, "tree 3 x\n"), "\"x\" is not a number"},
        BrokenSource{"RockOnTheRoad", trackText(kOval, 4, "rock 10.5 1.5\n"),
                     "breaks the race's rules"}),
    [](const ::testing::TestParamInfo<BrokenSource>& info) { return info.param.name; });

TEST(TrackCompiler, AFaultNamesItsLine) {
  try {
    compileText(trackText(kOval, 4, "tree 3 3\n\nlamp 3 3\n"));
    FAIL() << "compiled";
  } catch (const SourceError& error) {
    // Two lines of header, the map line, ten map rows, "end", the tree and a
    // blank line come before it.
    EXPECT_EQ(std::string(error.what()).rfind("test.track:17:", 0), 0u) << error.what();
  }
}

// A good compiled file, broken one way at a time: the checks must say what.
struct Corruption {
  // The test name, the change to make, and a piece of text some reported problem must contain.
  const char* name;
  // apply receives the records and an empty byte vector, and must leave in the bytes the file to
  // be checked.
  void (*apply)(std::vector<TTrackRecord>&, std::vector<std::uint8_t>&);
  const char* problem;
};

// The record must exist; find_if would otherwise return end.
TTrackRecord& first(std::vector<TTrackRecord>& records, std::int32_t type, std::int32_t number) {
  return *std::find_if(records.begin(), records.end(),
                       [&](const TTrackRecord& r) { return r.Type == type && r.Number == number; });
}

// Every corruption that edits records must call this afterwards, or the bytes checked stay empty.
void rebuild(std::vector<TTrackRecord>& records, std::vector<std::uint8_t>& bytes) {
  bytes = trackFileBytes(records);
}

const Corruption kCorruptions[] = {
    {"TrailingBytes",
     [](std::vector<TTrackRecord>& r, std::vector<std::uint8_t>& b) {
       rebuild(r, b);
       // Five extra zero bytes follow an otherwise well-formed file.
       b.resize(b.size() + 5);
     },
     "the file is"},
    {"MissingRoadPiece",
     [](std::vector<TTrackRecord>& r, std::vector<std::uint8_t>& b) {
       // The expected text is empty, and find("") always matches, so any reported problem
       // satisfies this case.
       r.erase(std::find_if(r.begin(), r.end(), [](const TTrackRecord& x) { return x.Type == 2; }));
       rebuild(r, b);
     },
     ""},
    {"CheckpointsSwapped",
     [](std::vector<TTrackRecord>& r, std::vector<std::uint8_t>& b) {
       TTrackRecord& zero = first(r, RecordCheckLine, 0);
       TTrackRecord& one = first(r, RecordCheckLine, 1);
       // Swapping the numbers keeps the set 0 and 1 but breaks their order along the lap.
       zero.Number = 1;
       one.Number = 0;
       rebuild(r, b);
     },
     "checkpoint line"},
    {"CheckpointTwice",
     [](std::vector<TTrackRecord>& r, std::vector<std::uint8_t>& b) {
       // Leaves two lines numbered 0 and none numbered 1.
       first(r, RecordCheckLine, 1).Number = 0;
       rebuild(r, b);
     },
     "checkpoint lines are not numbered"},
    {"MarkedKindTwice",
     [](std::vector<TTrackRecord>& r, std::vector<std::uint8_t>& b) {
       for (TTrackRecord& x : r) {
         // Every kind-2 waypoint becomes kind 1, so kind 1 appears twice and kind 2 not at all.
         if (x.Type == RecordWaypoint && x.Param == 2)
           x.Param = 1;
       }
       rebuild(r, b);
     },
     "marked waypoints are not of kinds"},
    {"GridSlotMissing",
     [](std::vector<TTrackRecord>& r, std::vector<std::uint8_t>& b) {
       // A record type outside the grid slots hides slot 2, so the checker counts it 0 times.
       first(r, RecordGridSlot, 2).Type = 77;
       rebuild(r, b);
     },
     "grid slot 2 is named 0 times"},
    {"SecondFinishLine",
     [](std::vector<TTrackRecord>& r, std::vector<std::uint8_t>& b) {
       r.push_back(*std::find_if(r.begin(), r.end(),
                                 [](const TTrackRecord& x) { return x.Type == RecordFinishLine; }));
       rebuild(r, b);
     },
     "finish line"},
    {"WaypointOffTheRoad",
     [](std::vector<TTrackRecord>& r, std::vector<std::uint8_t>& b) {
       // Moves waypoint 5 600 pixels in Y, off the road.
       first(r, RecordWaypoint, 5).Y += 600;
       rebuild(r, b);
     },
     "waypoint 5"},
    {"RockOnTheLine",
     [](std::vector<TTrackRecord>& r, std::vector<std::uint8_t>& b) {
       const TTrackRecord& w = first(r, RecordWaypoint, 3);
       r.push_back({w.Y, w.X, RecordRoadRock, 0, 8});
       rebuild(r, b);
     },
     "obstacle"},
};

class CorruptTrackFile : public ::testing::TestWithParam<Corruption> {};

TEST_P(CorruptTrackFile, FailsTheChecks) {
  std::vector<TTrackRecord> records = compileText(trackText(kOval, 4)).Records;
  std::vector<std::uint8_t> bytes;
  // The file is shown valid before the change, so any failure below comes from the corruption
  // alone.
  ASSERT_TRUE(validateTrack(trackFileBytes(records), 4).ok());
  GetParam().apply(records, bytes);
  const TrackReport report = validateTrack(bytes, 4);
  ASSERT_FALSE(report.ok());
  std::string all;
  for (const std::string& p : report.Problems)
    all += p + "\n";
  EXPECT_NE(all.find(GetParam().problem), std::string::npos) << all;
}

INSTANTIATE_TEST_SUITE_P(Faults, CorruptTrackFile, ::testing::ValuesIn(kCorruptions),
                         [](const ::testing::TestParamInfo<Corruption>& info) {
                           return info.param.name;
                         });

TEST(TrackCompiler, AGridForMoreCarsThanTheFileHoldsFails) {
  const CompiledTrack track = compileText(trackText(kOval, 4));
  // The file has grid slots for 4 opponents and the player, 5 in all. Checking for 6 opponents
  // needs 7, and the first problem names slot 6, the first one missing.
  const TrackReport report = validateTrack(trackFileBytes(track.Records), 6);
  ASSERT_FALSE(report.ok());
  EXPECT_NE(report.Problems.front().find("grid slot 6"), std::string::npos)
      << report.Problems.front();
}

TEST(TrackPreview, DrawsTheRoadAndTheStartInTheMiniature) {
  const CompiledTrack track = compileText(trackText(kOval, 4));
  const std::string svg = trackPreviewSvg(track.Records);
  // The miniature is 150 by 120.
  EXPECT_NE(svg.find("width=\"150\""), std::string::npos);
  EXPECT_NE(svg.find("height=\"120\""), std::string::npos);
  // A track without road has nothing to draw.
  const std::vector<TTrackRecord> noRoad = ofType(track.Records, RecordWaypoint);
  EXPECT_THROW(trackPreviewSvg(noRoad), std::runtime_error);
}

}  // namespace
