// Road pieces and waypoints at the ends of a track file's coordinate range:
// a file may hold any 32-bit coordinates, and the road checks must measure
// them as they are, without wrapping round and in bounded time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "race/track_file.h"
#include "race/track_road.h"
#include "race/track_validator.h"
#include "support/little_endian.h"

namespace {

constexpr std::int32_t Largest = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Smallest = std::numeric_limits<std::int32_t>::min();

bool mentions(const std::vector<std::string>& problems, const std::string& part) {
  return std::any_of(problems.begin(), problems.end(),
                     [&](const std::string& p) { return p.find(part) != std::string::npos; });
}

using testing_support::putInt32;

void putRecord(std::vector<std::uint8_t>& out, std::int32_t type, std::int32_t x, std::int32_t y,
               std::int32_t param = 0, std::int32_t number = 0) {
  putInt32(out, y);
  putInt32(out, x);
  putInt32(out, type);
  putInt32(out, param);
  putInt32(out, number);
  out.resize(out.size() + TrackRecordSize - 20, 0);
}

TEST(TrackRoadRange, PortsPastTheLastCoordinateKeepTheirPlace) {
  const std::int32_t x = Largest - 100;
  const auto ports = roadPiecePorts({CornerUpLeft, x, 100});
  EXPECT_EQ(ports[0].X, std::int64_t{x} + 384);
  EXPECT_EQ(ports[1].X, x);
  EXPECT_EQ(ports[1].Y, 100 + 384);
  const auto straight = roadPiecePorts({RoadAlongX, Largest, Smallest});
  EXPECT_EQ(straight[1].X, std::int64_t{Largest} + 256);
  EXPECT_EQ(straight[1].Y, std::int64_t{Smallest} + 128);
}

TEST(TrackRoadRange, APieceAtTheEndOfTheRangeHoldsItsRoad) {
  const RoadPiece piece{RoadAlongX, Largest - 100, Largest - 100};
  const double middle = (Largest - 100) + 128.0;
  EXPECT_TRUE(insidePieceSquare(piece, Largest - 50.0, middle));
  EXPECT_TRUE(onPieceRoad(piece, Largest + 100.0, middle, RoadKerbWidth));
  EXPECT_FALSE(onPieceRoad(piece, Largest + 200.0, middle, 0.0));
}

TEST(TrackRoadRange, OverlapAtTheEndOfTheRangeIsFound) {
  const std::vector<RoadPiece> pieces{{RoadAlongX, Largest - 300, 0},
                                      {RoadAlongX, Largest - 200, 0}};
  const RoadLoop loop = traceRoadLoop(pieces, 0, 1);
  EXPECT_TRUE(mentions(loop.Problems, "overlap")) << loop.Problems.size() << " problems";
}

TEST(TrackRoadRange, ARingOfCornersAtTheEndOfTheRangeCloses) {
  // Four corners round one ring, the last ones reaching past the range.
  const std::int32_t b = Largest - 300;
  const std::vector<RoadPiece> pieces{{CornerDownRight, b - 512, 0},
                                      {CornerDownLeft, b, 0},
                                      {CornerUpLeft, b, 512},
                                      {CornerUpRight, b - 512, 512}};
  const RoadLoop loop = traceRoadLoop(pieces, 0, 1);
  EXPECT_TRUE(loop.Problems.empty()) << loop.Problems.front();
  EXPECT_EQ(loop.Steps.size(), 4u);
}

TEST(TrackRoadRange, WaypointsFarOffTheRoadAreReportedNotFollowed) {
  // A ring of corners, and a path that swings between the far corners of the
  // coordinate range: billions of pixels a leg, all of it off the road.
  std::vector<std::uint8_t> bytes;
  putRecord(bytes, CornerDownRight, 0, 0);
  putRecord(bytes, CornerDownLeft, 512, 0);
  putRecord(bytes, CornerUpLeft, 512, 512);
  putRecord(bytes, CornerUpRight, 0, 512);
  putRecord(bytes, RecordRoadRock, 500, 500, 0, 8);
  for (std::int32_t i = 0; i < MaxWaypoints; ++i) {
    const bool far = i % 2 == 1;
    putRecord(bytes, RecordWaypoint, far ? Smallest : 128, far ? Largest : 512, 0, i);
  }
  const TrackReport report = validateTrack(bytes, 4);
  EXPECT_EQ(report.Waypoints, MaxWaypoints);
  EXPECT_TRUE(
      mentions(report.Problems, "waypoint 2 at x -2147483648, y 2147483647 is not on the road"));
  EXPECT_TRUE(mentions(report.Problems, "the path from waypoint 1 to waypoint 2 leaves the road"));
  EXPECT_TRUE(
      mentions(report.Problems, "the path from waypoint 254 to waypoint 255 leaves the road"));
  EXPECT_GT(report.LapLength, 1e11);
}

}  // namespace
