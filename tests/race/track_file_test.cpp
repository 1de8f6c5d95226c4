/*
 * Tests how a track file becomes race data: parseTrackRecords splits bytes into 128-byte records,
 * reading y, x, type, param and number as signed little-endian 32-bit values, and buildRaceTables
 * sorts the records into waypoints, grid slots, drawn objects, a check-line count and a count of
 * skipped records. readTrackFile does the same from disk and throws TTrackFileError naming the
 * file. The helpers build records whose reserved bytes are filled with a pattern, so a reader that
 * looked at them would be caught.
 */
#include "race/track_file.h"
#include "support/little_endian.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "support/headless_game.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Fields in the order a record stores them: y comes before x.
struct Rec {
  std::int32_t y, x, type, param, number;
};

using testing_support::putInt32;

// One 128-byte record; the reserved bytes 20 to 127 hold a pattern that the
// reader must not look at.
void appendRecord(Bytes& out, const Rec& r, std::uint8_t reservedSeed = 0xA5) {
  putInt32(out, r.y);
  putInt32(out, r.x);
  putInt32(out, r.type);
  putInt32(out, r.param);
  putInt32(out, r.number);
  // The pattern wraps modulo 256; with the default seed 0xA5, byte 20 is (165 + 740) mod 256 =
  // 137.
  for (int i = 20; i < 128; ++i)
    out.push_back(static_cast<std::uint8_t>(reservedSeed + i * 37));
}

// Every record gets the default reserved pattern.
Bytes trackBytes(std::initializer_list<Rec> records) {
  Bytes out;
  for (const Rec& r : records)
    appendRecord(out, r);
  return out;
}

// Most table tests start from bytes, so each one goes through the parser as well as the table
// builder.
TRaceTables tablesOf(const Bytes& bytes) {
  return buildRaceTables(parseTrackRecords(bytes));
}

TEST(TrackRecords, ReadYBeforeXAsSignedLittleEndian) {
  // Written out byte by byte: y 100, x 300, type 20, param -5, number
  // 0x80000000 (the most negative value).
  Bytes bytes = {0x64, 0x00, 0x00, 0x00, 0x2C, 0x01, 0x00, 0x00, 0x14, 0x00,
                 0x00, 0x00, 0xFB, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80};
  // Pads the 20 written bytes out to exactly one record; the 0xEE filler lands in the reserved
  // part.
  bytes.resize(TrackRecordSize, 0xEE);
  const auto records = parseTrackRecords(bytes);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Y, 100);
  EXPECT_EQ(records[0].X, 300);
  EXPECT_EQ(records[0].Type, 20);
  EXPECT_EQ(records[0].Param, -5);
  EXPECT_EQ(records[0].Number, std::numeric_limits<std::int32_t>::min());

  const TRaceTables tables = buildRaceTables(records);
  ASSERT_EQ(tables.Objects.size(), 1u);
  // Objects hold x first and as doubles. Type 20 makes an object here, so the swap of file order
  // is visible.
  EXPECT_EQ(tables.Objects[0].X, 300.0);
  EXPECT_EQ(tables.Objects[0].Y, 100.0);
}

TEST(TrackRecords, OnlyWholeRecordsAreRead) {
  struct LengthCase {
    std::size_t length;
    std::size_t records;
  };
  // Only a complete record is read: 255 bytes give one record, and 300 give two, with 44 bytes
  // left over.
  for (const LengthCase c :
       {LengthCase{0, 0}, LengthCase{1, 0}, LengthCase{127, 0}, LengthCase{128, 1},
        LengthCase{255, 1}, LengthCase{256, 2}, LengthCase{300, 2}}) {
    Bytes bytes;
    // Appends whole records until the length is reached, then cuts back. For 300 bytes that is
    // three records (384 bytes) trimmed to 300.
    while (bytes.size() < c.length)
      appendRecord(bytes, {1, 2, 88, 90, 1});
    bytes.resize(c.length);
    EXPECT_EQ(parseTrackRecords(bytes).size(), c.records) << c.length << " bytes";
  }
}

TEST(TrackRecords, ReservedBytesHaveNoEffect) {
  Bytes plain;
  Bytes noisy;
  const Rec waypoint{40, 30, 0, 2, 7};
  appendRecord(plain, waypoint, 0x00);
  appendRecord(noisy, waypoint, 0xFF);
  // Guards the test itself: the two seeds must really give different reserved bytes.
  ASSERT_NE(plain, noisy);
  const auto a = parseTrackRecords(plain);
  const auto b = parseTrackRecords(noisy);
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(a[0].Y, b[0].Y);
  EXPECT_EQ(a[0].X, b[0].X);
  EXPECT_EQ(a[0].Type, b[0].Type);
  EXPECT_EQ(a[0].Param, b[0].Param);
  EXPECT_EQ(a[0].Number, b[0].Number);
}

TEST(RaceTables, WaypointAndGridSlotFillTablesAndCreateNoObject) {
  // Type 0 is a waypoint and type 88 a grid slot. Number gives the waypoint order 7 but picks grid
  // slot 1. Param becomes the waypoint kind 2 and the heading 90. Both tables are indexed from 1.
  const TRaceTables t = tablesOf(trackBytes({{40, 30, 0, 2, 7}, {250, 120, 88, 90, 1}}));
  EXPECT_EQ(t.WaypointCount, 1);
  EXPECT_EQ(t.MarkedWaypointCount, 1);
  EXPECT_EQ(t.Waypoints[1].X, 30.0);
  EXPECT_EQ(t.Waypoints[1].Y, 40.0);
  EXPECT_EQ(t.Waypoints[1].Order, 7);
  EXPECT_EQ(t.Waypoints[1].Kind, 2);
  EXPECT_EQ(t.GridSlots[1].X, 120.0);
  EXPECT_EQ(t.GridSlots[1].Y, 250.0);
  EXPECT_EQ(t.GridSlots[1].Heading, 90.0);
  EXPECT_TRUE(t.Objects.empty());
  EXPECT_EQ(t.CheckLineCount, 0);
  EXPECT_EQ(t.SkippedRecords, 0);
}

TEST(RaceTables, EmptyTrackHasNothing) {
  const TRaceTables t = tablesOf({});
  EXPECT_EQ(t.WaypointCount, 0);
  EXPECT_EQ(t.MarkedWaypointCount, 0);
  EXPECT_EQ(t.CheckLineCount, 0);
  EXPECT_TRUE(t.Objects.empty());
  // Every grid slot, including unused ones, starts at zero.
  for (const TGridSlot& slot : t.GridSlots) {
    EXPECT_EQ(slot.X, 0.0);
    EXPECT_EQ(slot.Y, 0.0);
    EXPECT_EQ(slot.Heading, 0.0);
  }
}

// An empty object means the record's type must create nothing.
struct DispatchCase {
  std::string name;
  Rec record;
  std::optional<TTrackObject> object;
};

class RecordDispatch : public testing::TestWithParam<DispatchCase> {};

// One record per case. An unknown type is dropped without counting as skipped, so SkippedRecords
// stays 0 in every case.
TEST_P(RecordDispatch, CreatesTheObjectOfItsType) {
  const DispatchCase& c = GetParam();
  const TRaceTables t = tablesOf(trackBytes({c.record}));
  EXPECT_EQ(t.WaypointCount, 0);
  EXPECT_EQ(t.SkippedRecords, 0);
  if (!c.object) {
    EXPECT_TRUE(t.Objects.empty());
    return;
  }
  ASSERT_EQ(t.Objects.size(), 1u);
  const TTrackObject& o = t.Objects[0];
  EXPECT_EQ(o.Class, c.object->Class);
  EXPECT_EQ(o.Kind, c.object->Kind);
  EXPECT_EQ(o.X, c.object->X);
  EXPECT_EQ(o.Y, c.object->Y);
  EXPECT_EQ(o.Angle, c.object->Angle);
}

using C = TTrackObjectClass;
// Every record is at y 200, x 700 with Param 45 and Number 6, so each case
// shows which of them its type reads.
INSTANTIATE_TEST_SUITE_P(
    Types, RecordDispatch,
    testing::Values(
        DispatchCase{
            "RoadPartFirstKind", {200, 700, 1, 45, 6}, TTrackObject{C::RoadPart, 1, 700, 200, 0}},
        DispatchCase{"RoadPartWithoutPicture",
                     {200, 700, 7, 45, 6},
                     TTrackObject{C::RoadPart, 7, 700, 200, 0}},
        DispatchCase{
            "RoadPartLastKind", {200, 700, 14, 45, 6}, TTrackObject{C::RoadPart, 14, 700, 200, 0}},
        DispatchCase{"Obstacle", {200, 700, 20, 45, 6}, TTrackObject{C::RoadRock, 6, 700, 200, 0}},
        DispatchCase{
            "FlowersHorizontal", {200, 700, 53, 45, 6}, TTrackObject{C::RoadPaint, 5, 700, 200, 0}},
        DispatchCase{
            "FlowersVertical", {200, 700, 54, 45, 6}, TTrackObject{C::RoadPaint, 6, 700, 200, 0}},
        DispatchCase{
            "StartLine", {200, 700, 99, 45, 6}, TTrackObject{C::RoadPaint, 1, 700, 200, 45}},
        DispatchCase{"CheckLineIsNeverRotated",
                     {200, 700, 101, 45, 6},
                     TTrackObject{C::CheckLine, 6, 700, 200, 0}},
        DispatchCase{
            "FinishLine", {200, 700, 105, 45, 6}, TTrackObject{C::FinishLine, 0, 700, 200, 45}},
        DispatchCase{
            "InPlaceMark", {200, 700, 160, 45, 6}, TTrackObject{C::RoadPaint, 0, 700, 200, 45}},
        DispatchCase{"UnknownBelowRoadParts", {200, 700, -1, 45, 6}, std::nullopt},
        DispatchCase{"UnknownAfterRoadParts", {200, 700, 15, 45, 6}, std::nullopt},
        DispatchCase{"UnknownBeforeObstacle", {200, 700, 19, 45, 6}, std::nullopt},
        DispatchCase{"UnknownAfterObstacle", {200, 700, 21, 45, 6}, std::nullopt},
        DispatchCase{"UnknownBeforeFlowers", {200, 700, 52, 45, 6}, std::nullopt},
        DispatchCase{"UnknownAfterFlowers", {200, 700, 55, 45, 6}, std::nullopt},
        DispatchCase{"UnknownBeforeGrid", {200, 700, 87, 45, 6}, std::nullopt},
        DispatchCase{"UnknownAfterCheckLine", {200, 700, 102, 45, 6}, std::nullopt},
        DispatchCase{"UnknownLarge", {200, 700, 0x7FFFFFFF, 45, 6}, std::nullopt}),
    [](const testing::TestParamInfo<DispatchCase>& info) { return info.param.name; });

// Type 500 is unknown and dropped, so six records give five objects in file order. A check line
// takes its Kind from Number: 1, then 0.
TEST(RaceTables, ObjectsKeepFileOrderAndCheckLinesAreCounted) {
  const TRaceTables t = tablesOf(trackBytes({{0, 0, 2, 0, 0},
                                             {10, 10, 101, 0, 1},
                                             {20, 20, 1, 0, 0},
                                             {30, 30, 101, 0, 0},
                                             {40, 40, 500, 0, 0},
                                             {50, 50, 105, 180, 0}}));
  EXPECT_EQ(t.CheckLineCount, 2);
  ASSERT_EQ(t.Objects.size(), 5u);
  const C expected[] = {C::RoadPart, C::CheckLine, C::RoadPart, C::CheckLine, C::FinishLine};
  const double expectedX[] = {0, 10, 20, 30, 50};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(t.Objects[i].Class, expected[i]) << "object " << i;
    EXPECT_EQ(t.Objects[i].X, expectedX[i]) << "object " << i;
  }
  EXPECT_EQ(t.Objects[1].Kind, 1);
  EXPECT_EQ(t.Objects[3].Kind, 0);
}

// Both records name slot 3; the second overwrites the first completely.
TEST(RaceTables, LaterGridRecordForTheSameSlotWins) {
  const TRaceTables t = tablesOf(trackBytes({{10, 20, 88, 0, 3}, {30, 40, 88, 270, 3}}));
  EXPECT_EQ(t.GridSlots[3].X, 40.0);
  EXPECT_EQ(t.GridSlots[3].Y, 30.0);
  EXPECT_EQ(t.GridSlots[3].Heading, 270.0);
}

// Five records name slots outside 1 to 9; each of them is counted as skipped.
TEST(RaceTables, GridSlotsOutsideOneToNineAreSkipped) {
  const std::int32_t bad[] = {0, 10, -1, std::numeric_limits<std::int32_t>::min(),
                              std::numeric_limits<std::int32_t>::max()};
  Bytes bytes = trackBytes({{11, 1, 88, 10, 1}, {99, 9, 88, 90, 9}});
  for (std::int32_t slot : bad)
    appendRecord(bytes, {555, 555, 88, 5, slot});
  // A good record after the bad ones still counts.
  appendRecord(bytes, {55, 5, 88, 50, 5});
  const TRaceTables t = tablesOf(bytes);
  EXPECT_EQ(t.SkippedRecords, 5);
  // The good records are built so that slot k holds X = k, Y = 11k and Heading = 10k, e.g. slot 5
  // from {55, 5, 88, 50, 5}. All other slots stay zero.
  for (std::int32_t k = 1; k <= GridSlotCount; ++k) {
    const TGridSlot& slot = t.GridSlots[static_cast<std::size_t>(k)];
    const bool named = k == 1 || k == 5 || k == 9;
    EXPECT_EQ(slot.X, named ? k : 0.0) << "slot " << k;
    EXPECT_EQ(slot.Y, named ? 11.0 * k : 0.0) << "slot " << k;
    EXPECT_EQ(slot.Heading, named ? 10.0 * k : 0.0) << "slot " << k;
  }
  // Index 0 exists only so that slots can be indexed from 1.
  EXPECT_EQ(t.GridSlots[0].X, 0.0) << "the unused entry 0 is never written";
}

// Waypoints fill the table in file order, not by their Order value. The 255th record (i = 254)
// lands at index 255 with Order 1254 and X -254.
TEST(RaceTables, WaypointsPastTheTableAreSkipped) {
  Bytes bytes;
  // 300 waypoints, every one marked, orders 1000 upward in file order.
  for (std::int32_t i = 0; i < 300; ++i)
    appendRecord(bytes, {i, -i, 0, 1, 1000 + i});
  // A check line after the overflow shows that reading goes on past the skipped records.
  appendRecord(bytes, {0, 0, 101, 0, 0});
  const TRaceTables t = tablesOf(bytes);
  EXPECT_EQ(t.WaypointCount, MaxWaypoints);
  EXPECT_EQ(t.MarkedWaypointCount, MaxWaypoints);
  EXPECT_EQ(t.SkippedRecords, 300 - MaxWaypoints);
  EXPECT_EQ(t.Waypoints[1].Order, 1000);
  EXPECT_EQ(t.Waypoints[255].Order, 1254);
  EXPECT_EQ(t.Waypoints[255].X, -254.0);
  // Records after the skipped ones are still read.
  EXPECT_EQ(t.CheckLineCount, 1);
}

// Kinds up to MaxWaypointKind are kept, and so are negative ones. The two records above it are
// skipped, and the kept waypoints close up: kind -3 lands at index 2.
TEST(RaceTables, WaypointKindsAboveTheKindTableAreSkipped) {
  const TRaceTables t = tablesOf(trackBytes({{1, 1, 0, MaxWaypointKind, 1},
                                             {2, 2, 0, MaxWaypointKind + 1, 2},
                                             {3, 3, 0, std::numeric_limits<std::int32_t>::max(), 3},
                                             {4, 4, 0, -3, 4},
                                             {5, 5, 0, 0, 5}}));
  EXPECT_EQ(t.SkippedRecords, 2);
  ASSERT_EQ(t.WaypointCount, 3);
  EXPECT_EQ(t.Waypoints[1].Kind, MaxWaypointKind);
  EXPECT_EQ(t.Waypoints[2].Kind, -3);
  EXPECT_EQ(t.Waypoints[3].Kind, 0);
  // Only kinds above 0 are marks.
  EXPECT_EQ(t.MarkedWaypointCount, 1);
}

// 257 bytes on disk: two records and a stray byte that is ignored.
TEST(TrackFile, ReadsAFileFromDisk) {
  testing_support::TempFolder folder;
  const auto file = folder.path() / "track.prd";
  Bytes bytes = trackBytes({{100, 300, 99, 90, 0}, {5, 6, 0, 1, 2}});
  bytes.push_back(0x42);  // a trailing piece that is not a record
  {
    // The inner scope closes the stream, so the bytes are on disk before readTrackFile opens the
    // file.
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  const auto records = readTrackFile(file);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].X, 300);
  EXPECT_EQ(records[0].Y, 100);
  EXPECT_EQ(records[0].Type, 99);
  EXPECT_EQ(records[1].Number, 2);
}

TEST(TrackFile, EmptyFileHasNoRecords) {
  testing_support::TempFolder folder;
  const auto file = folder.path() / "empty.prd";
  // Creates the file with zero length.
  std::ofstream(file, std::ios::binary).close();
  EXPECT_TRUE(readTrackFile(file).empty());
}

// Passes only if readTrackFile throws TTrackFileError carrying the same path, with the path also
// in the message. No throw is recorded as a failure; any other exception escapes and fails the
// test.
void expectTrackFileError(const std::filesystem::path& file) {
  try {
    readTrackFile(file);
    ADD_FAILURE() << "no error for " << file;
  } catch (const TTrackFileError& error) {
    EXPECT_EQ(error.FileName(), file);
    EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
  }
}

TEST(TrackFile, MissingFileIsAnErrorNamingTheFile) {
  testing_support::TempFolder folder;
  // Neither the Data folder nor the file exists.
  expectTrackFileError(folder.path() / "Data" / "data7.prd");
}

TEST(TrackFile, FolderInPlaceOfTheFileIsAnErrorNamingIt) {
  testing_support::TempFolder folder;
  const auto file = folder.path() / "data1.prd";
  // A directory stands at the file's path, so opening it as a file must fail.
  std::filesystem::create_directory(file);
  expectTrackFileError(file);
}

}  // namespace
