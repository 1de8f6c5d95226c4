#include "race/track_validator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "race/angles.h"
#include "race/geometry.h"
#include "race/race_tables.h"
#include "race/track_file.h"
#include "race/track_road.h"

namespace {

// "fline" and "checkline", as the race pictures draw them.
constexpr double kFinishLineLength = 256.0;
constexpr double kCheckLineSize = 232.0;
// The largest car model's picture: every model fits in it.
constexpr double kCarWidth = 40.0;
constexpr double kCarLength = 64.0;
// Road ahead of a grid car's nose before it reaches the finish line.
constexpr double kGridNoseRoom = 8.0;
// The grid lies at most this far behind the line.
constexpr double kGridDepth = 800.0;
// A line that crosses the road lies this close to its middle.
constexpr double kAcrossRoadTolerance = 16.0;
// The path steps this far between samples when it is followed on the road.
constexpr double kPathSampleStep = 8.0;

std::string whole(double value) {
  return std::to_string(std::lround(value));
}

// The opponents' path: waypoints in driving order, closed back to the first.
class WaypointPath {
 public:
  explicit WaypointPath(std::vector<RoadPoint> points) : points_(std::move(points)) {
    at_.push_back(0.0);
    for (std::size_t i = 0; i < points_.size(); ++i) {
      const RoadPoint& a = points_[i];
      const RoadPoint& b = points_[(i + 1) % points_.size()];
      at_.push_back(at_.back() + std::hypot(b.X - a.X, b.Y - a.Y));
    }
  }

  double length() const { return at_.back(); }
  std::size_t size() const { return points_.size(); }
  const RoadPoint& point(std::size_t i) const { return points_[i]; }
  double distanceAt(std::size_t i) const { return at_[i]; }

  struct Projection {
    double At = 0.0;        // distance along the path
    double Distance = 0.0;  // from the point to the path
    double Heading = 0.0;   // direction of the path there, degrees
  };

  // The nearest point of the path to (x, y).
  Projection project(double x, double y) const {
    Projection best{0.0, 1e18, 0.0};
    for (std::size_t i = 0; i < points_.size(); ++i) {
      const RoadPoint& a = points_[i];
      const RoadPoint& b = points_[(i + 1) % points_.size()];
      const double dx = b.X - a.X;
      const double dy = b.Y - a.Y;
      const double span = dx * dx + dy * dy;
      const double t =
          span > 0 ? std::clamp(((x - a.X) * dx + (y - a.Y) * dy) / span, 0.0, 1.0) : 0;
      const double d = std::hypot(a.X + dx * t - x, a.Y + dy * t - y);
      if (d < best.Distance) {
        best = {at_[i] + t * std::sqrt(span), d, std::atan2(dy, dx) / RadiansPerDegree};
      }
    }
    return best;
  }

  // Points along the path every `step` pixels, closing leg included. The
  // visitor answers whether to go on along the leg.
  template <class Visit>
  void sample(double step, Visit visit) const {
    for (std::size_t i = 0; i < points_.size(); ++i) {
      const RoadPoint& a = points_[i];
      const RoadPoint& b = points_[(i + 1) % points_.size()];
      const double span = std::hypot(b.X - a.X, b.Y - a.Y);
      const int steps = std::max(1, static_cast<int>(std::ceil(span / step)));
      for (int k = 0; k < steps; ++k) {
        const double t = static_cast<double>(k) / steps;
        if (!visit(i, RoadPoint{a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t}))
          break;
      }
    }
  }

 private:
  std::vector<RoadPoint> points_;
  std::vector<double> at_;
};

// What the checks have found out about the track so far: each check reads
// what those before it gathered and adds what the ones after it need.
struct TrackFacts {
  TrackReport report;
  std::int32_t opponents = 0;
  std::vector<TTrackRecord> records;
  // The tables the race fills from the records; the waypoint check puts the
  // waypoints in driving order as the race does.
  TRaceTables tables;

  // The road pieces that have a picture, and the other records the checks use.
  std::vector<RoadPiece> pieces;
  std::vector<TTrackRecord> finishLines, startLines, checkLines, obstacles;
  std::map<std::int32_t, int> gridSlotsNamed;
  std::vector<std::int32_t> orders;

  // The road traced from its first piece; the path is held against it only
  // when it is one closed loop.
  RoadLoop loop;
  bool roadIsLoop = false;

  // The opponents' path, once there are waypoints enough for one.
  std::optional<WaypointPath> path;
  // Legs of the path that leave the road, each by the index of the waypoint it starts from.
  std::set<std::size_t> offRoadLegs;
  // Where the finish line crosses the path; known once the line checks out.
  std::optional<double> lineAt;
  // The cars of the grid slots named once, in slot order.
  std::vector<TQuad> cars;

  void problem(std::string text) { report.Problems.push_back(std::move(text)); }

  // The road piece under a point, at least `inset` inside the road's edges.
  std::optional<std::size_t> pieceUnder(double x, double y, double inset) const {
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (onPieceRoad(pieces[i], x, y, inset))
        return i;
    }
    return std::nullopt;
  }

  bool onAsphalt(double x, double y) const { return pieceUnder(x, y, RoadKerbWidth).has_value(); }

  // The direction of the road's middle line at a point, either way along it.
  std::optional<double> roadHeadingAt(std::size_t piece, double x, double y) const {
    const RoadPiece& p = pieces[piece];
    if (!isCornerPiece(p.Kind))
      return middleLineHeading(p, 0, 0.5);
    const RoadPoint centre = cornerRingCentre(p);
    return std::atan2(y - centre.Y, x - centre.X) / RadiansPerDegree + 90.0;
  }
};

// Positions along the lap measured from the finish line in driving order.
double afterLine(double at, double lineAt, double lap) {
  const double d = std::fmod(at - lineAt, lap);
  return d < 0 ? d + lap : d;
}

// Angle between two directions, ignoring which way along the line: 0 to 90.
double lineAngleBetween(double a, double b) {
  const double d = std::abs(std::remainder(a - b, 180.0));
  return d;
}

double headingDifference(double a, double b) {
  return std::abs(std::remainder(a - b, 360.0));
}

// The collision corners of an unturned obstacle, or of the square round a
// turned one's reach, as the race places it.
TQuad obstacleQuad(const TTrackRecord& record, const ObstacleSize& size) {
  double left = record.X - size.Width / 2.0;
  double top = record.Y - size.Height / 2.0;
  if (record.Number == 12)
    left = record.X;
  if (record.Number == 13)
    top = record.Y;
  return rectangleCorners(left, top, size.Width, size.Height, 0.0);
}

double distanceToQuad(const TQuad& quad, double x, double y) {
  double minX = quad[0].X, maxX = quad[0].X, minY = quad[0].Y, maxY = quad[0].Y;
  for (const TCornerPoint& c : quad) {
    minX = std::min(minX, c.X);
    maxX = std::max(maxX, c.X);
    minY = std::min(minY, c.Y);
    maxY = std::max(maxY, c.Y);
  }
  const double dx = std::max({minX - x, 0.0, x - maxX});
  const double dy = std::max({minY - y, 0.0, y - maxY});
  return std::hypot(dx, dy);
}

TQuad carQuad(const TGridSlot& slot) {
  // The car's length lies along its heading.
  const double angle = slot.Heading - 90.0;
  return rectangleCorners(slot.X - kCarWidth / 2.0, slot.Y - kCarLength / 2.0, kCarWidth,
                          kCarLength, angle);
}

// The file is whole records that all fit the race tables: the race drops the rest unseen.
void readRecords(TrackFacts& facts, std::span<const std::uint8_t> bytes) {
  if (bytes.size() % TrackRecordSize != 0) {
    facts.problem("the file is " + std::to_string(bytes.size()) +
                  " bytes long, not a whole number of 128-byte records");
  }
  facts.records = parseTrackRecords(bytes);
  facts.tables = buildRaceTables(facts.records);
  if (facts.tables.SkippedRecords > 0) {
    facts.problem(std::to_string(facts.tables.SkippedRecords) +
                  " records would write outside the race tables");
  }
}

// Sorts out the records; road without a picture and unknown types would vanish from the race.
void sortRecords(TrackFacts& facts) {
  for (const TTrackRecord& r : facts.records) {
    if (r.Type >= RecordFirstRoadPart && r.Type <= RecordLastRoadPart) {
      if (isRoadPiece(r.Type)) {
        facts.pieces.push_back({r.Type, r.X, r.Y});
      } else {
        facts.problem("the road piece of kind " + std::to_string(r.Type) + " at " +
                      describePoint(r.X, r.Y) + " has no picture");
      }
      continue;
    }
    switch (r.Type) {
      case RecordWaypoint:
        facts.orders.push_back(r.Number);
        break;
      case RecordRoadRock:
        facts.obstacles.push_back(r);
        break;
      case RecordGridSlot:
        ++facts.gridSlotsNamed[r.Number];
        break;
      case RecordStartLine:
        facts.startLines.push_back(r);
        break;
      case RecordCheckLine:
        facts.checkLines.push_back(r);
        break;
      case RecordFinishLine:
        facts.finishLines.push_back(r);
        break;
      case RecordFlowersHorizontal:
      case RecordFlowersVertical:
      case RecordInPlaceMark:
        break;
      default:
        facts.problem("record type " + std::to_string(r.Type) + " at " + describePoint(r.X, r.Y) +
                      " means nothing to the race");
        break;
    }
  }
  TrackReport& report = facts.report;
  report.RoadPieces = static_cast<std::int32_t>(facts.pieces.size());
  report.Waypoints = facts.tables.WaypointCount;
  report.MarkedWaypoints = facts.tables.MarkedWaypointCount;
  report.CheckLines = facts.tables.CheckLineCount;
  report.Obstacles = static_cast<std::int32_t>(facts.obstacles.size());
}

// The road is one closed loop, the lap every car drives; false when there is no road at all.
bool checkRoadLoop(TrackFacts& facts) {
  if (facts.pieces.empty()) {
    facts.problem("the track has no road");
    return false;
  }
  facts.loop = traceRoadLoop(facts.pieces, 0, 1);
  for (const std::string& text : facts.loop.Problems)
    facts.problem(text);
  facts.roadIsLoop = facts.loop.Problems.empty();
  return true;
}

// The opponents steer by the waypoints in race order, on the asphalt; false if under 3 make a path.
bool checkWaypoints(TrackFacts& facts) {
  TRaceTables& tables = facts.tables;
  std::vector<std::int32_t>& orders = facts.orders;
  std::sort(orders.begin(), orders.end());
  if (std::adjacent_find(orders.begin(), orders.end()) != orders.end()) {
    facts.problem("two waypoints have the same order number");
  }
  if (tables.WaypointCount < 3) {
    facts.problem("the track has " + std::to_string(tables.WaypointCount) +
                  " waypoints; the opponents need a path of at least 3");
    return false;
  }
  PrepareWaypoints(tables.Waypoints, tables.WaypointCount, tables.PathDistance);
  std::vector<RoadPoint> points;
  for (std::int32_t i = 1; i <= tables.WaypointCount; ++i) {
    const TWaypoint& w = tables.Waypoints[static_cast<std::size_t>(i)];
    points.push_back({w.X, w.Y});
    if (!facts.onAsphalt(w.X, w.Y)) {
      facts.problem("waypoint " + std::to_string(i) + " at " + describePoint(w.X, w.Y) +
                    " is not on the road");
    }
  }
  facts.path.emplace(std::move(points));
  facts.report.LapLength = facts.path->length();
  return true;
}

// The opponents drive straight between waypoints, so every leg must keep to the road.
void checkLegsOnRoad(TrackFacts& facts) {
  const WaypointPath& path = *facts.path;
  // A leg is followed only to where it first leaves the road, so a waypoint
  // far out in the file's range costs no more than one on the track.
  path.sample(kPathSampleStep, [&](std::size_t leg, const RoadPoint& p) {
    if (facts.pieceUnder(p.X, p.Y, 0.0))
      return true;
    facts.offRoadLegs.insert(leg);
    return false;
  });
  for (const std::size_t leg : facts.offRoadLegs) {
    facts.problem("the path from waypoint " + std::to_string(leg + 1) + " to waypoint " +
                  std::to_string(leg + 2 > path.size() ? 1 : leg + 2) + " leaves the road");
  }
}

// The path goes once round the loop one way, or the opponents skip road or drive it backwards.
void checkPathRoundsLoop(TrackFacts& facts) {
  if (!facts.roadIsLoop)
    return;
  const WaypointPath& path = *facts.path;
  const std::vector<LoopStep>& loop = facts.loop.Steps;
  std::map<std::size_t, std::size_t> stepOfPiece;
  for (std::size_t s = 0; s < loop.size(); ++s)
    stepOfPiece[loop[s].Piece] = s;
  std::vector<std::size_t> steps;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto piece = facts.pieceUnder(path.point(i).X, path.point(i).Y, 0.0);
    if (piece)
      steps.push_back(stepOfPiece[*piece]);
  }
  const std::size_t n = loop.size();
  auto roundsOnce = [&](bool forward) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const std::size_t a = steps[i];
      const std::size_t b = steps[(i + 1) % steps.size()];
      const std::size_t d = forward ? (b + n - a) % n : (a + n - b) % n;
      if (2 * d > n)
        return false;
      total += d;
    }
    return total == n;
  };
  if (steps.size() == path.size() && !roundsOnce(true) && !roundsOnce(false)) {
    facts.problem("the waypoints do not go once round the road");
  }
}

// One finish line across the road on the closing leg, under the paint: it counts every lap.
void checkFinishLine(TrackFacts& facts) {
  if (facts.finishLines.size() != 1) {
    facts.problem("the track has " + std::to_string(facts.finishLines.size()) +
                  " finish lines instead of one");
    return;
  }
  const WaypointPath& path = *facts.path;
  const TTrackRecord& line = facts.finishLines.front();
  const double cx = line.X + kFinishLineLength / 2.0;
  const double cy = line.Y;
  const auto piece = facts.pieceUnder(cx, cy, 0.0);
  const auto onPath = path.project(cx, cy);
  const auto roadHeading = piece ? facts.roadHeadingAt(*piece, cx, cy) : std::nullopt;
  const double offset = piece ? offsetFromMiddle(facts.pieces[*piece], cx, cy) : 0.0;
  if (!piece || !roadHeading || offset > kAcrossRoadTolerance) {
    facts.problem("the finish line at " + describePoint(cx, cy) + " is not across the road");
  } else if (lineAngleBetween(line.Param, *roadHeading + 90.0) > 1.0) {
    facts.problem("the finish line at " + describePoint(cx, cy) + " lies at " +
                  std::to_string(line.Param) + " degrees, not across the road");
  } else if (onPath.Distance > kAcrossRoadTolerance) {
    facts.problem("the waypoints do not cross the finish line");
  } else if (onPath.At < path.distanceAt(path.size() - 1)) {
    // The closing leg, from the last waypoint back to the first, crosses
    // it: the opponents set off toward waypoint 1 over the line.
    facts.problem("the finish line lies between waypoints " +
                  std::to_string(facts.tables.WaypointCount) +
                  " and 1, not on the way from the last waypoint to the first");
  } else {
    facts.lineAt = onPath.At;
  }
  if (facts.startLines.size() != 1) {
    facts.problem("the track has " + std::to_string(facts.startLines.size()) +
                  " painted start lines instead of one");
  } else {
    const TTrackRecord& paint = facts.startLines.front();
    if (std::hypot(paint.X - cx, paint.Y - cy) > 4.0 ||
        lineAngleBetween(paint.Param, line.Param) > 1.0) {
      facts.problem("the painted start line at " + describePoint(paint.X, paint.Y) +
                    " does not lie over the finish line");
    }
  }
}

// Checkpoint lines 0 to n - 1 cross the road once each in driving order: a player's lap needs them.
void checkCheckLines(TrackFacts& facts) {
  const WaypointPath& path = *facts.path;
  const double lap = path.length();
  std::vector<std::int32_t> numbers;
  for (const TTrackRecord& r : facts.checkLines)
    numbers.push_back(r.Number);
  std::sort(numbers.begin(), numbers.end());
  bool numbered = numbers.size() >= 3;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    numbered = numbered && numbers[i] == static_cast<std::int32_t>(i);
  }
  if (!numbered) {
    facts.problem("the checkpoint lines are not numbered 0 to n - 1 each once, with n at least 3");
  }
  std::vector<std::pair<double, std::int32_t>> linesInOrder;
  for (const TTrackRecord& r : facts.checkLines) {
    const auto piece = facts.pieceUnder(r.X, r.Y, 0.0);
    if (!piece || offsetFromMiddle(facts.pieces[*piece], r.X, r.Y) > kAcrossRoadTolerance) {
      facts.problem("checkpoint line " + std::to_string(r.Number) + " at " +
                    describePoint(r.X, r.Y) + " is not across the road");
    }
    if (facts.lineAt) {
      const double at = afterLine(path.project(r.X, r.Y).At, *facts.lineAt, lap);
      linesInOrder.push_back({at, r.Number});
      if (at < FinishLineClearance || at > lap - FinishLineClearance) {
        facts.problem("checkpoint line " + std::to_string(r.Number) + " lies " + whole(at) +
                      " pixels after the finish line, too near it");
      }
    }
  }
  std::sort(linesInOrder.begin(), linesInOrder.end());
  for (std::size_t i = 1; numbered && i < linesInOrder.size(); ++i) {
    if (linesInOrder[i].second < linesInOrder[i - 1].second) {
      facts.problem("checkpoint line " + std::to_string(linesInOrder[i].second) +
                    " comes before line " + std::to_string(linesInOrder[i - 1].second) +
                    " in driving order");
      break;
    }
  }
}

// Marked kinds 1 to M, M at least 3, once each in driving order: they prove an opponent's lap.
void checkMarkedWaypoints(TrackFacts& facts) {
  const TRaceTables& tables = facts.tables;
  const WaypointPath& path = *facts.path;
  const double lap = path.length();
  std::vector<std::pair<double, std::int32_t>> marks;
  std::vector<std::int32_t> kinds;
  for (std::int32_t i = 1; i <= tables.WaypointCount; ++i) {
    const TWaypoint& w = tables.Waypoints[static_cast<std::size_t>(i)];
    if (w.Kind <= 0)
      continue;
    kinds.push_back(w.Kind);
    if (!facts.lineAt)
      continue;
    const double lineAt = *facts.lineAt;
    const std::size_t before = static_cast<std::size_t>(i == 1 ? tables.WaypointCount : i - 1);
    const double at = afterLine(path.distanceAt(static_cast<std::size_t>(i - 1)), lineAt, lap);
    const double beforeAt = afterLine(path.distanceAt(before - 1), lineAt, lap);
    marks.push_back({at, w.Kind});
    // An opponent records a kind when it reaches the waypoint before it.
    for (const double d : {at, beforeAt}) {
      if (d < FinishLineClearance || d > lap - FinishLineClearance) {
        facts.problem("the waypoint of kind " + std::to_string(w.Kind) +
                      " or the one before it lies too near the finish line");
        break;
      }
    }
  }
  std::sort(kinds.begin(), kinds.end());
  bool kindsOk = kinds.size() >= 3;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    kindsOk = kindsOk && kinds[i] == static_cast<std::int32_t>(i + 1);
  }
  if (!kindsOk) {
    facts.problem("the marked waypoints are not of kinds 1 to M each once, with M at least 3");
  }
  std::sort(marks.begin(), marks.end());
  for (std::size_t i = 1; kindsOk && i < marks.size(); ++i) {
    if (marks[i].second < marks[i - 1].second) {
      facts.problem("the marked waypoint of kind " + std::to_string(marks[i].second) +
                    " comes before kind " + std::to_string(marks[i - 1].second) +
                    " in driving order");
      break;
    }
  }
}

// Every car starts on the road, behind the line and facing the race, with the player last.
void checkGrid(TrackFacts& facts) {
  const WaypointPath& path = *facts.path;
  const double lap = path.length();
  const std::int32_t opponents = facts.opponents;
  std::optional<double> playerAt;
  std::vector<double> opponentAt;
  for (std::int32_t slot = 1; slot <= opponents + 1; ++slot) {
    if (facts.gridSlotsNamed[slot] != 1) {
      facts.problem("grid slot " + std::to_string(slot) + " is named " +
                    std::to_string(facts.gridSlotsNamed[slot]) + " times instead of once");
      continue;
    }
    const TGridSlot& s = facts.tables.GridSlots[static_cast<std::size_t>(slot)];
    const TQuad car = carQuad(s);
    for (const TCornerPoint& corner : car) {
      if (!facts.onAsphalt(corner.X, corner.Y)) {
        facts.problem("the car on grid slot " + std::to_string(slot) + " at " +
                      describePoint(s.X, s.Y) + " does not stand on the road");
        break;
      }
    }
    for (std::size_t other = 0; other < facts.cars.size(); ++other) {
      if (QuadsOverlap(car, facts.cars[other])) {
        facts.problem("the cars on grid slots " + std::to_string(other + 1) + " and " +
                      std::to_string(slot) + " overlap");
      }
    }
    facts.cars.push_back(car);
    for (const TTrackRecord& r : facts.checkLines) {
      const TQuad square = rectangleCorners(r.X - kCheckLineSize / 2.0, r.Y - kCheckLineSize / 2.0,
                                            kCheckLineSize, kCheckLineSize, 0.0);
      if (QuadsOverlap(car, square)) {
        facts.problem("the car on grid slot " + std::to_string(slot) +
                      " stands on checkpoint line " + std::to_string(r.Number));
      }
    }
    const auto onPath = path.project(s.X, s.Y);
    if (headingDifference(s.Heading, onPath.Heading) > 10.0) {
      facts.problem("the car on grid slot " + std::to_string(slot) +
                    " does not face the way the race goes");
    }
    if (facts.lineAt) {
      const double toLine = lap - afterLine(onPath.At, *facts.lineAt, lap);
      if (toLine < kCarLength / 2.0 + kGridNoseRoom || toLine > kGridDepth) {
        facts.problem("grid slot " + std::to_string(slot) + " lies " + whole(toLine) +
                      " pixels before the finish line, not on the grid behind it");
      }
      if (slot == opponents + 1) {
        playerAt = toLine;
      } else {
        opponentAt.push_back(toLine);
      }
    }
  }
  if (playerAt) {
    for (const double at : opponentAt) {
      if (at >= *playerAt) {
        facts.problem("the player's grid slot " + std::to_string(opponents + 1) +
                      " is not behind every opponent's slot");
        break;
      }
    }
  }
}

// Obstacles keep off the opponents' line, which they do not see, and off the cars on the grid.
void checkObstacles(TrackFacts& facts) {
  const WaypointPath& path = *facts.path;
  for (const TTrackRecord& r : facts.obstacles) {
    const ObstacleSize size = obstacleSize(r.Number);
    const double reach = size.Turned ? std::hypot(size.Width, size.Height) / 2.0 : 0.0;
    const TQuad quad = size.Turned
                           ? rectangleCorners(r.X - reach, r.Y - reach, 2 * reach, 2 * reach, 0.0)
                           : obstacleQuad(r, size);
    // Measured only along a line that keeps to the road: one that leaves it
    // is reported already, and may run for billions of pixels.
    double nearest = 1e18;
    if (facts.offRoadLegs.empty()) {
      path.sample(kPathSampleStep / 2.0, [&](std::size_t, const RoadPoint& p) {
        const double d =
            size.Turned ? std::hypot(p.X - r.X, p.Y - r.Y) - reach : distanceToQuad(quad, p.X, p.Y);
        nearest = std::min(nearest, d);
        return true;
      });
    }
    if (nearest < RacingLineClearance) {
      facts.problem("the obstacle of kind " + std::to_string(r.Number) + " at " +
                    describePoint(r.X, r.Y) + " comes within " + whole(std::max(nearest, 0.0)) +
                    " pixels of the opponents' line");
    }
    for (std::size_t slot = 0; slot < facts.cars.size(); ++slot) {
      if (QuadsOverlap(quad, facts.cars[slot])) {
        facts.problem("the obstacle at " + describePoint(r.X, r.Y) + " stands on grid slot " +
                      std::to_string(slot + 1));
      }
    }
  }
}

}  // namespace

ObstacleSize obstacleSize(std::int32_t kind) {
  if (kind >= 1 && kind <= 7)
    return {48.0, 48.0, true};  // "bigblocks"
  if (kind == 8)
    return {56.0, 48.0, true};  // "rock1"
  if (kind == 9)
    return {64.0, 64.0, true};  // "ark"
  if (kind == 10)
    return {128.0, 24.0, false};  // "horwall"
  if (kind == 11)
    return {24.0, 128.0, false};  // "vertwall"
  if (kind == 12)
    return {512.0, 24.0, false};  // "horwalls"
  if (kind == 13)
    return {24.0, 512.0, false};  // "vertwalls"
  return {10.0, 10.0, false};
}

TrackReport validateTrack(std::span<const std::uint8_t> bytes, std::int32_t opponents) {
  TrackFacts facts;
  facts.opponents = opponents;
  readRecords(facts, bytes);
  sortRecords(facts);
  // Without a road, or without a path round it, the later checks have nothing to measure.
  if (!checkRoadLoop(facts))
    return facts.report;
  if (!checkWaypoints(facts))
    return facts.report;
  checkLegsOnRoad(facts);
  checkPathRoundsLoop(facts);
  checkFinishLine(facts);
  checkCheckLines(facts);
  checkMarkedWaypoints(facts);
  checkGrid(facts);
  checkObstacles(facts);
  return facts.report;
}
