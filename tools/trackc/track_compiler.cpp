#include "track_compiler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <string>

#include "race/geometry.h"
#include "race/track_road.h"
#include "race/track_validator.h"

namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;

// The finish line lies this far past the middle of the start cell. A car
// touches the line with its nose about this far before its centre gets
// there, so its lap is counted just as its centre passes half-way between the
// last waypoint and the first, where its race progress starts the new lap.
constexpr double kLineAhead = 32.0;

// The grid: two lanes either side of the middle, the second lane half a row
// further back, slot 1 at the front.
constexpr double kGridFront = 80.0;
constexpr double kGridRow = 128.0;
constexpr double kGridStagger = 64.0;
constexpr double kGridLane = 56.0;
constexpr double kGridCarWidth = 40.0;
constexpr double kGridCarLength = 64.0;
// Where the race keeps the player's car on the screen.
constexpr std::int32_t kPlayerScreenX = 396;
constexpr std::int32_t kPlayerScreenY = 321;

// Where a corner's waypoints lie: at these fractions of the turn, pulled
// toward the inside of the bend by up to kApexPull at its middle, so that the
// opponents take a rounder line than the road's middle.
constexpr std::array<double, 3> kCornerSteps = {0.25, 0.5, 0.75};
constexpr double kApexPull = 70.0;

// How many checkpoint lines and marked waypoints a lap gets.
constexpr double kLapPerCheckLine = 2000.0;
constexpr int kFewestCheckLines = 4;
constexpr int kMostCheckLines = 8;
constexpr int kMarkedKinds = 6;

struct Placed {
  double X = 0.0;
  double Y = 0.0;
};

std::int32_t whole(double v) {
  return static_cast<std::int32_t>(std::lround(v));
}

// A point of the opponents' path with the loop step it belongs to.
struct PathPoint {
  double X = 0.0;
  double Y = 0.0;
  std::size_t Step = 0;
  double At = 0.0;  // distance along the path from waypoint 1
};

class Compiler {
 public:
  explicit Compiler(const TrackSource& source) : source_(source) {}

  CompiledTrack run() {
    readMap();
    traceLoop();
    buildPath();
    placeFinishAndGrid();
    placeCheckLines();
    markWaypoints();
    placeObjects();
    return assemble();
  }

 private:
  [[noreturn]] void fail(int line, const std::string& message) const {
    throw SourceError(source_.File, line, message);
  }

  char32_t symbolAt(std::size_t row, std::size_t column) const {
    if (row >= source_.Map.size() || column >= source_.Map[row].size())
      return U'.';
    return source_.Map[row][column];
  }

  int mapLine(std::size_t row) const { return source_.MapLine + static_cast<int>(row); }

  static std::string cellName(std::size_t row, std::size_t column) {
    return "column " + std::to_string(column) + ", row " + std::to_string(row);
  }

  void readMap() {
    std::map<std::pair<std::size_t, std::size_t>, bool> taken;
    for (std::size_t row = 0; row < source_.Map.size(); ++row) {
      for (std::size_t column = 0; column < source_.Map[row].size(); ++column) {
        const char32_t symbol = source_.Map[row][column];
        const auto x = static_cast<std::int32_t>(column) * RoadCellSize;
        const auto y = static_cast<std::int32_t>(row) * RoadCellSize;
        switch (symbol) {
          case U'.':
          case U' ':
            break;
          case U'─':
            pieces_.push_back({RoadAlongX, x, y});
            break;
          case U'│':
            pieces_.push_back({RoadAlongY, x, y});
            break;
          case U'>':
          case U'<':
          case U'v':
          case U'^': {
            if (startPiece_)
              fail(mapLine(row), "a second start at " + cellName(row, column));
            const bool alongX = symbol == U'>' || symbol == U'<';
            startPiece_ = pieces_.size();
            startExit_ = symbol == U'>' || symbol == U'v' ? 1 : 0;
            pieces_.push_back({alongX ? RoadAlongX : RoadAlongY, x, y});
            break;
          }
          case U'┌':
          case U'┐':
          case U'└':
          case U'┘': {
            if (taken[{row, column}])
              break;
            for (const auto& [dr, dc] : {std::pair{0, 1}, {1, 0}, {1, 1}}) {
              const std::size_t r = row + static_cast<std::size_t>(dr);
              const std::size_t c = column + static_cast<std::size_t>(dc);
              if (symbolAt(r, c) != symbol || taken[{r, c}]) {
                fail(mapLine(row), "the corner at " + cellName(row, column) +
                                       " does not fill a block of 2 x 2 cells");
              }
              taken[{r, c}] = true;
            }
            const std::int32_t kind = symbol == U'┌'   ? CornerDownRight
                                      : symbol == U'┐' ? CornerDownLeft
                                      : symbol == U'┘' ? CornerUpLeft
                                                       : CornerUpRight;
            pieces_.push_back({kind, x, y});
            break;
          }
          case U'T':
          case U'R':
          case U'B':
          case U'F':
            scenery_.push_back({symbol, row, column});
            break;
          default:
            fail(mapLine(row), "the map symbol at " + cellName(row, column) + " means nothing");
        }
      }
    }
    if (!startPiece_)
      fail(source_.MapLine, "the map has no start (one of > < v ^)");
  }

  void traceLoop() {
    const RoadLoop loop = traceRoadLoop(pieces_, *startPiece_, startExit_);
    if (!loop.Problems.empty()) {
      std::string message = "the road is not one closed loop:";
      for (const std::string& p : loop.Problems)
        message += "\n  " + p;
      message += "\n  (a cell is 256 pixels: column = x / 256, row = y / 256)";
      fail(source_.MapLine, message);
    }
    steps_ = loop.Steps;
  }

  const RoadPiece& pieceOf(std::size_t step) const { return pieces_[steps_[step].Piece]; }

  // The waypoints: the middle of every straight, three points round every
  // corner; none on the start cell, where the finish line lies between the
  // last waypoint and the first.
  void buildPath() {
    for (std::size_t s = 1; s < steps_.size(); ++s) {
      const RoadPiece& piece = pieceOf(s);
      const int entry = steps_[s].Entry;
      if (!isCornerPiece(piece.Kind)) {
        const RoadPoint p = middleLinePoint(piece, entry, 0.5);
        path_.push_back({p.X, p.Y, s, 0.0});
        continue;
      }
      const RoadPoint centre = cornerRingCentre(piece);
      for (const double t : kCornerSteps) {
        const RoadPoint p = middleLinePoint(piece, entry, t);
        const double pull = kApexPull * std::sin(std::numbers::pi * t);
        const double scale = (CornerRingRadius - pull) / CornerRingRadius;
        path_.push_back(
            {centre.X + (p.X - centre.X) * scale, centre.Y + (p.Y - centre.Y) * scale, s, 0.0});
      }
    }
    if (path_.size() > static_cast<std::size_t>(MaxWaypoints)) {
      fail(source_.MapLine, "the road needs " + std::to_string(path_.size()) +
                                " waypoints, more than a track file may hold (255)");
    }
    for (std::size_t i = 1; i < path_.size(); ++i) {
      path_[i].At =
          path_[i - 1].At + std::hypot(path_[i].X - path_[i - 1].X, path_[i].Y - path_[i - 1].Y);
    }
  }

  // Distance along the lap from the finish line to a path position.
  double afterLine(double at) const {
    const double d = std::fmod(at - lineAt_, lap_);
    return d < 0 ? d + lap_ : d;
  }

  void placeFinishAndGrid() {
    const RoadPiece& start = pieceOf(0);
    if (steps_.size() < 3 || isCornerPiece(pieceOf(steps_.size() - 1).Kind) ||
        isCornerPiece(pieceOf(steps_.size() - 2).Kind)) {
      fail(source_.MapLine, "the start needs two straight cells behind it for the grid");
    }
    const RoadPoint middle = middleLinePoint(start, steps_[0].Entry, 0.5);
    const double heading = middleLineHeading(start, steps_[0].Entry, 0.5);
    direction_ = {std::cos(heading / kDegrees), std::sin(heading / kDegrees)};
    heading_ = whole(heading < 0 ? heading + 360.0 : heading);
    line_ = {middle.X + direction_.X * kLineAhead, middle.Y + direction_.Y * kLineAhead};
    lineAngle_ = start.Kind == RoadAlongY ? 0 : 90;

    const PathPoint& last = path_.back();
    const PathPoint& first = path_.front();
    lineAt_ = last.At + std::hypot(line_.X - last.X, line_.Y - last.Y);
    lap_ = last.At + std::hypot(first.X - last.X, first.Y - last.Y);

    // Left of the direction of travel, on the screen.
    const Placed left{direction_.Y, -direction_.X};
    for (int slot = 1; slot <= source_.Opponents + 1; ++slot) {
      const int row = (slot - 1) / 2;
      const int lane = (slot - 1) % 2;
      const double back = kGridFront + kGridRow * row + kGridStagger * lane;
      const double side = lane == 0 ? kGridLane : -kGridLane;
      grid_.push_back({line_.X - direction_.X * back + left.X * side,
                       line_.Y - direction_.Y * back + left.Y * side});
    }
  }

  TQuad gridCar(const Placed& slot) const {
    return rectangleCorners(slot.X - kGridCarWidth / 2.0, slot.Y - kGridCarLength / 2.0,
                            kGridCarWidth, kGridCarLength, heading_ - 90.0);
  }

  // Spreads `count` picks over sorted candidate positions, each nearest to
  // its even share of the lap, keeping them in order.
  static std::vector<std::size_t> spread(const std::vector<double>& positions, int count,
                                         double lap, double firstShare, double share) {
    std::vector<std::size_t> picks;
    std::size_t from = 0;
    for (int i = 0; i < count; ++i) {
      const double target = lap * (firstShare + share * i);
      const std::size_t last = positions.size() - static_cast<std::size_t>(count - i);
      std::size_t best = from;
      for (std::size_t c = from; c <= last; ++c) {
        if (std::abs(positions[c] - target) < std::abs(positions[best] - target))
          best = c;
      }
      picks.push_back(best);
      from = best + 1;
    }
    return picks;
  }

  // Checkpoint lines on straights spread round the lap, away from the finish
  // line and the grid; on a corner only where the straights run out.
  void placeCheckLines() {
    struct Candidate {
      double After;
      Placed Centre;
    };
    auto candidates = [&](bool corners) {
      std::vector<Candidate> found;
      for (std::size_t i = 0; i < path_.size(); ++i) {
        const PathPoint& p = path_[i];
        const RoadPiece& piece = pieceOf(p.Step);
        if (isCornerPiece(piece.Kind) != corners)
          continue;
        const RoadPoint centre = middleLinePoint(piece, steps_[p.Step].Entry, 0.5);
        if (corners && std::hypot(centre.X - p.X, centre.Y - p.Y) > kApexPull + 1.0)
          continue;
        const double after = afterLine(p.At);
        if (after < FinishLineClearance || after > lap_ - FinishLineClearance)
          continue;
        const double half = 116.0;
        const TQuad square =
            rectangleCorners(centre.X - half, centre.Y - half, 2 * half, 2 * half, 0.0);
        bool onGrid = false;
        for (const Placed& slot : grid_)
          onGrid = onGrid || QuadsOverlap(square, gridCar(slot));
        if (!onGrid)
          found.push_back({after, {centre.X, centre.Y}});
      }
      std::sort(found.begin(), found.end(),
                [](const Candidate& a, const Candidate& b) { return a.After < b.After; });
      return found;
    };
    std::vector<Candidate> found = candidates(false);
    int count = std::clamp(static_cast<int>(std::lround(lap_ / kLapPerCheckLine)),
                           kFewestCheckLines, kMostCheckLines);
    if (static_cast<int>(found.size()) < 3) {
      const std::vector<Candidate> more = candidates(true);
      found.insert(found.end(), more.begin(), more.end());
      std::sort(found.begin(), found.end(),
                [](const Candidate& a, const Candidate& b) { return a.After < b.After; });
    }
    count = std::min(count, static_cast<int>(found.size()));
    if (count < 3)
      fail(source_.MapLine, "the road has no room for three checkpoint lines");
    std::vector<double> positions;
    for (const Candidate& c : found)
      positions.push_back(c.After);
    for (const std::size_t pick : spread(positions, count, lap_, 0.5 / count, 1.0 / count)) {
      checkLines_.push_back(found[pick].Centre);
    }
  }

  // Marked waypoints, kinds 1 to M in driving order, spread round the lap
  // away from the finish line: an opponent records a kind when it reaches the
  // waypoint before the marked one, so both keep clear of the line.
  void markWaypoints() {
    std::vector<double> positions;
    std::vector<std::size_t> index;
    for (std::size_t i = 0; i < path_.size(); ++i) {
      const double after = afterLine(path_[i].At);
      const double before = afterLine(path_[i == 0 ? path_.size() - 1 : i - 1].At);
      const auto clear = [&](double d) {
        return d >= FinishLineClearance && d <= lap_ - FinishLineClearance;
      };
      if (clear(after) && clear(before)) {
        positions.push_back(after);
        index.push_back(i);
      }
    }
    const int count = std::min(kMarkedKinds, static_cast<int>(positions.size()));
    if (count < 3)
      fail(source_.MapLine, "the road is too short for three marked waypoints");
    kinds_.assign(path_.size(), 0);
    const double share = 1.0 / (count + 1);
    int kind = 1;
    for (const std::size_t pick : spread(positions, count, lap_, share, share)) {
      kinds_[index[pick]] = kind++;
    }
  }

  void addObstacle(std::int32_t kind, double x, double y) {
    objects_.push_back({whole(y), whole(x), RecordRoadRock, 0, kind});
  }

  void placeObjects() {
    // Scenery drawn in the map stands near the middle of its cell, shifted a
    // little by a fixed scatter so rows of it do not look ruled.
    for (const MapScenery& s : scenery_) {
      const double x = (static_cast<double>(s.Column) + 0.5) * RoadCellSize;
      const double y = (static_cast<double>(s.Row) + 0.5) * RoadCellSize;
      const double dx = static_cast<double>((s.Column * 73 + s.Row * 151) % 97) - 48.0;
      const double dy = static_cast<double>((s.Column * 157 + s.Row * 59) % 97) - 48.0;
      switch (s.Symbol) {
        case U'T':
          addObstacle(9, x + dx, y + dy);
          break;
        case U'R':
          addObstacle(8, x + dx, y + dy);
          break;
        case U'B':
          addObstacle(1, x + dx, y + dy);
          break;
        default:
          objects_.push_back({whole(y), whole(x), RecordFlowersHorizontal, 0, 0});
          break;
      }
    }
    for (const SourceObject& o : source_.Objects)
      placeObject(o);
  }

  void placeObject(const SourceObject& o) {
    struct Shape {
      const char* word;
      std::size_t least;
      std::size_t most;
    };
    static const Shape shapes[] = {
        {"tree", 2, 2},    {"rock", 2, 2},      {"block", 2, 3},
        {"wall-x", 2, 3},  {"wall-y", 2, 3},    {"fence-x", 2, 2},
        {"fence-y", 2, 2}, {"flowers-x", 2, 2}, {"flowers-y", 2, 2},
    };
    const Shape* shape = nullptr;
    for (const Shape& s : shapes) {
      if (o.Kind == s.word)
        shape = &s;
    }
    if (shape == nullptr)
      fail(o.Line, "\"" + o.Kind + "\" is not a kind of object");
    if (o.Numbers.size() < shape->least || o.Numbers.size() > shape->most) {
      fail(o.Line, "\"" + o.Kind + "\" takes " + std::to_string(shape->least) +
                       (shape->most > shape->least ? " or " + std::to_string(shape->most) : "") +
                       " numbers");
    }
    const double x = o.Numbers[0] * RoadCellSize;
    const double y = o.Numbers[1] * RoadCellSize;
    const double extra = o.Numbers.size() > 2 ? o.Numbers[2] : 0.0;
    if (o.Numbers.size() > 2 && (extra < 1 || extra != std::floor(extra))) {
      fail(o.Line, "the third number of \"" + o.Kind + "\" is a whole number from 1");
    }
    if (o.Kind == "tree") {
      addObstacle(9, x, y);
    } else if (o.Kind == "rock") {
      addObstacle(8, x, y);
    } else if (o.Kind == "block") {
      const double kind = o.Numbers.size() > 2 ? extra : 1.0;
      if (kind > 7)
        fail(o.Line, "a block is of kind 1 to 7");
      addObstacle(static_cast<std::int32_t>(kind), x, y);
    } else if (o.Kind == "wall-x" || o.Kind == "wall-y") {
      const int count = o.Numbers.size() > 2 ? static_cast<int>(extra) : 1;
      const bool alongX = o.Kind == "wall-x";
      for (int i = 0; i < count; ++i) {
        addObstacle(alongX ? 12 : 13, x + (alongX ? 512.0 * i : 0.0),
                    y + (alongX ? 0.0 : 512.0 * i));
      }
    } else if (o.Kind == "fence-x") {
      addObstacle(10, x, y);
    } else if (o.Kind == "fence-y") {
      addObstacle(11, x, y);
    } else {
      const std::int32_t type =
          o.Kind == "flowers-x" ? RecordFlowersHorizontal : RecordFlowersVertical;
      objects_.push_back({whole(y), whole(x), type, 0, 0});
    }
  }

  CompiledTrack assemble() const {
    CompiledTrack out;
    out.LapLength = lap_;
    std::vector<TTrackRecord>& r = out.Records;
    // File order is drawing order within a layer: the road first.
    for (const RoadPiece& p : pieces_)
      r.push_back({p.Y, p.X, p.Kind, 0, 0});
    for (const TTrackRecord& o : objects_) {
      if (o.Type != RecordRoadRock)
        r.push_back(o);
    }
    r.push_back({whole(line_.Y), whole(line_.X), RecordStartLine, lineAngle_, 0});
    for (std::size_t s = 0; s < grid_.size(); ++s) {
      r.push_back({whole(grid_[s].Y), whole(grid_[s].X), RecordInPlaceMark, heading_ - 90, 0});
    }
    r.push_back({whole(line_.Y), whole(line_.X - 128.0), RecordFinishLine, lineAngle_, 0});
    for (std::size_t i = 0; i < checkLines_.size(); ++i) {
      r.push_back({whole(checkLines_[i].Y), whole(checkLines_[i].X), RecordCheckLine, 0,
                   static_cast<std::int32_t>(i)});
    }
    for (const TTrackRecord& o : objects_) {
      if (o.Type == RecordRoadRock)
        r.push_back(o);
    }
    for (std::size_t s = 0; s < grid_.size(); ++s) {
      r.push_back({whole(grid_[s].Y), whole(grid_[s].X), RecordGridSlot, heading_,
                   static_cast<std::int32_t>(s + 1)});
    }
    for (std::size_t i = 0; i < path_.size(); ++i) {
      r.push_back({whole(path_[i].Y), whole(path_[i].X), RecordWaypoint, kinds_[i],
                   static_cast<std::int32_t>(i + 1)});
    }
    // The race moves the world once so that the player's slot comes under the
    // player's car, and the ground catches up with a large move only one
    // picture width a frame, showing bare screen meanwhile. Laid out with the
    // player's slot already there, the world does not move at all.
    const Placed& player = grid_.back();
    const std::int32_t dx = kPlayerScreenX - whole(player.X);
    const std::int32_t dy = kPlayerScreenY - whole(player.Y);
    for (TTrackRecord& record : r) {
      record.X += dx;
      record.Y += dy;
    }
    return out;
  }

  struct MapScenery {
    char32_t Symbol;
    std::size_t Row;
    std::size_t Column;
  };

  const TrackSource& source_;
  std::vector<RoadPiece> pieces_;
  std::optional<std::size_t> startPiece_;
  int startExit_ = 1;
  std::vector<MapScenery> scenery_;
  std::vector<LoopStep> steps_;
  std::vector<PathPoint> path_;
  std::vector<int> kinds_;
  Placed direction_;
  std::int32_t heading_ = 0;
  Placed line_;
  std::int32_t lineAngle_ = 0;
  double lineAt_ = 0.0;
  double lap_ = 0.0;
  std::vector<Placed> grid_;
  std::vector<Placed> checkLines_;
  std::vector<TTrackRecord> objects_;
};

}  // namespace

CompiledTrack compileTrack(const TrackSource& source) {
  CompiledTrack track = Compiler(source).run();
  const std::vector<std::uint8_t> bytes = trackFileBytes(track.Records);
  const TrackReport report = validateTrack(bytes, source.Opponents);
  if (!report.ok()) {
    std::string message = "the compiled track breaks the race's rules:";
    for (const std::string& p : report.Problems)
      message += "\n  " + p;
    throw SourceError(source.File, source.MapLine, message);
  }
  return track;
}

std::vector<std::uint8_t> trackFileBytes(const std::vector<TTrackRecord>& records) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(records.size() * TrackRecordSize);
  for (const TTrackRecord& r : records) {
    const std::size_t at = bytes.size();
    bytes.resize(at + TrackRecordSize, 0);
    const std::int32_t fields[] = {r.Y, r.X, r.Type, r.Param, r.Number};
    for (std::size_t f = 0; f < 5; ++f) {
      const auto value = static_cast<std::uint32_t>(fields[f]);
      for (std::size_t b = 0; b < 4; ++b) {
        bytes[at + f * 4 + b] = static_cast<std::uint8_t>(value >> (8 * b));
      }
    }
  }
  return bytes;
}
