#pragma once
// The shape of a track's road as its pieces lay it out. Straight pieces fill
// one cell of the 256 x 256 road grid; a corner fills 2 x 2 cells with a
// quarter ring whose middle runs on a radius of 384 round the frame corner
// that the road does not touch. Every piece is entered and left through two
// ports, the points where the middle of the road crosses the piece's edge;
// pieces join where a port of one meets a port of the other head-on.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::int32_t RoadCellSize = 256;
inline constexpr double CornerRingRadius = 384.0;
// Across a piece: kerb, asphalt, kerb. Cars race on the asphalt.
inline constexpr double RoadKerbWidth = 12.0;
inline constexpr double RoadHalfWidth = RoadCellSize / 2.0;
inline constexpr double AsphaltHalfWidth = RoadHalfWidth - RoadKerbWidth;

// The piece kinds a track file lays (record Type).
inline constexpr std::int32_t RoadAlongX = 1;
inline constexpr std::int32_t RoadAlongY = 2;
inline constexpr std::int32_t CornerDownRight = 11;  // shape ┌
inline constexpr std::int32_t CornerDownLeft = 12;   // shape ┐
inline constexpr std::int32_t CornerUpLeft = 13;     // shape ┘
inline constexpr std::int32_t CornerUpRight = 14;    // shape └

struct RoadPoint {
  double X = 0.0;
  double Y = 0.0;
};

struct RoadPiece {
  std::int32_t Kind = 0;
  // Top-left corner, track pixels.
  std::int32_t X = 0;
  std::int32_t Y = 0;
};

// Where the middle of the road crosses a piece's edge, and the unit direction
// out of the piece there (one of the four axis directions). The point is wider
// than a coordinate: a piece near the end of the file's range has its far
// edge past it.
struct RoadPort {
  std::int64_t X = 0;
  std::int64_t Y = 0;
  std::int32_t OutX = 0;
  std::int32_t OutY = 0;
};

// Straights and corners; the invisible kinds 3 to 10 carry no road.
bool isRoadPiece(std::int32_t kind);
bool isCornerPiece(std::int32_t kind);
// Side of the square a piece covers: 256 for a straight, 512 for a corner.
std::int32_t roadPieceSize(std::int32_t kind);
std::array<RoadPort, 2> roadPiecePorts(const RoadPiece& piece);
// The centre of a corner's ring.
RoadPoint cornerRingCentre(const RoadPiece& piece);

// Length of the road's middle line through the piece.
double middleLineLength(const RoadPiece& piece);
// The point at fraction t (0 to 1) of the middle line, driving in by port
// `entry` (0 or 1) and out by the other.
RoadPoint middleLinePoint(const RoadPiece& piece, int entry, double t);
// The direction of travel there, degrees (0 along +x, 90 along +y).
double middleLineHeading(const RoadPiece& piece, int entry, double t);
// Distance of a point from the piece's middle line, measured across the road
// (radially on a corner); negative distances do not occur. Only meaningful
// for points inside the piece's square.
double offsetFromMiddle(const RoadPiece& piece, double x, double y);

bool insidePieceSquare(const RoadPiece& piece, double x, double y);
// The point lies on the piece's road, at least `inset` pixels inside its
// outer edges: inset 0 takes the kerbs as road, RoadKerbWidth only the
// asphalt.
bool onPieceRoad(const RoadPiece& piece, double x, double y, double inset);

// One piece of a loop and the port it is driven in by; it is left by the
// other port.
struct LoopStep {
  std::size_t Piece = 0;
  int Entry = 0;
};

struct RoadLoop {
  // The pieces in driving order, starting with the first piece traced.
  std::vector<LoopStep> Steps;
  // Why the pieces do not make one closed loop; empty when they do.
  std::vector<std::string> Problems;
};

// Joins the road pieces by their ports and follows the road from piece
// `first`, leaving it by port `firstExit`, until it comes back. Reports
// pieces that overlap, road that ends (a port with no partner), ports where
// more than two pieces meet, and pieces the loop never reaches. Pieces of
// kinds that carry no road are ignored.
RoadLoop traceRoadLoop(const std::vector<RoadPiece>& pieces, std::size_t first, int firstExit);

// "x 1024, y 512": a point as problem reports name it.
std::string describePoint(double x, double y);
