/*
 * Draws a track's records as a small SVG picture. It collects the road pieces, the first start
 * line and the last grid slot numbered 1, and traces the pieces into a loop. It then fits the
 * loop's bounding box into the picture through Canvas and writes the layers from the bottom up:
 * grass, scenery, a light road edge, the dark road, the start bar and arrow, and a frame. Canvas
 * holds one scale and offset for every coordinate, so all the layers line up. When the road pieces
 * do not form a closed loop, nothing is drawn and an exception is thrown.
 */
#include "track_preview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>
#include <utility>
#include <vector>

#include "race/track_road.h"
#include "race/track_validator.h"

namespace {

// Picture pixels left free on every side of the fitted track.
constexpr double kMargin = 9.0;
// The road never gets thinner than this, so a long track still reads.
constexpr double kThinnestRoad = 4.0;

// Formats a value with one decimal place, e.g. 12.345 becomes "12.3".
std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

// Maps track pixels to picture pixels with one scale for both axes, so circles stay round and the
// track keeps its proportions.
class Canvas {
 public:
  // The scale is the smaller of the two axis fits inside the margins, and the offsets centre the
  // box. Example: a box from 0,0 to 600,480 gives min(132/600, 102/480) = 0.2125, offsetX (150 -
  // 127.5) / 2 = 11.25 and offsetY (120 - 102) / 2 = 9.
  Canvas(double minX, double minY, double maxX, double maxY) {
    scale_ = std::min((PreviewWidth - 2 * kMargin) / (maxX - minX),
                      (PreviewHeight - 2 * kMargin) / (maxY - minY));
    offsetX_ = (PreviewWidth - (maxX - minX) * scale_) / 2.0 - minX * scale_;
    offsetY_ = (PreviewHeight - (maxY - minY) * scale_) / 2.0 - minY * scale_;
  }
  double x(double v) const { return offsetX_ + v * scale_; }
  double y(double v) const { return offsetY_ + v * scale_; }
  double size(double v) const { return v * scale_; }
  std::string point(double px, double py) const { return number(x(px)) + " " + number(y(py)); }

 private:
  double scale_ = 1.0;
  double offsetX_ = 0.0;
  double offsetY_ = 0.0;
};

}  // namespace

std::string trackPreviewSvg(std::span<const TTrackRecord> records) {
  std::vector<RoadPiece> pieces;
  const TTrackRecord* start = nullptr;
  const TTrackRecord* pole = nullptr;
  // The first start line is kept, while for grid slot 1 the last matching record wins.
  for (const TTrackRecord& r : records) {
    if (isRoadPiece(r.Type))
      pieces.push_back({r.Type, r.X, r.Y});
    if (r.Type == RecordStartLine && start == nullptr)
      start = &r;
    if (r.Type == RecordGridSlot && r.Number == 1)
      pole = &r;
  }
  if (pieces.empty())
    throw std::runtime_error("the track has no road");
  const RoadLoop loop = traceRoadLoop(pieces, 0, 1);
  if (!loop.Problems.empty())
    throw std::runtime_error("the road is not one closed loop");

  // Each piece reaches from X, Y out by roadPieceSize, so its far edge counts toward the box's
  // maximum.
  double minX = pieces[0].X, minY = pieces[0].Y, maxX = minX, maxY = minY;
  for (const RoadPiece& p : pieces) {
    minX = std::min<double>(minX, p.X);
    minY = std::min<double>(minY, p.Y);
    maxX = std::max<double>(maxX, p.X + roadPieceSize(p.Kind));
    maxY = std::max<double>(maxY, p.Y + roadPieceSize(p.Kind));
  }
  const Canvas canvas(minX, minY, maxX, maxY);

  // The road's middle line round the loop.
  std::string road;
  {
    // The path starts at the entry of the first step, and each step then adds its exit point, so
    // the steps join end to end and Z closes the lap.
    const LoopStep& first = loop.Steps.front();
    const RoadPoint from = middleLinePoint(pieces[first.Piece], first.Entry, 0.0);
    road = "M " + canvas.point(from.X, from.Y);
    for (const LoopStep& step : loop.Steps) {
      const RoadPiece& piece = pieces[step.Piece];
      const RoadPoint to = middleLinePoint(piece, step.Entry, 1.0);
      if (isCornerPiece(piece.Kind)) {
        // Clockwise on the screen when the angle seen from the ring centre
        // grows along the way.
        const RoadPoint centre = cornerRingCentre(piece);
        const RoadPoint mid = middleLinePoint(piece, step.Entry, 0.5);
        const RoadPoint in = middleLinePoint(piece, step.Entry, 0.0);
        // The sign of this cross product of the middle radius and the entry-to-exit chord gives
        // the turning direction, which becomes the SVG sweep flag. The large-arc flag is always 0,
        // so the shorter arc between the two points is drawn.
        const double cross =
            (mid.X - centre.X) * (to.Y - in.Y) - (mid.Y - centre.Y) * (to.X - in.X);
        const std::string r = number(canvas.size(CornerRingRadius));
        road +=
            " A " + r + " " + r + " 0 0 " + (cross > 0 ? "1 " : "0 ") + canvas.point(to.X, to.Y);
      } else {
        road += " L " + canvas.point(to.X, to.Y);
      }
    }
    road += " Z";
  }
  // The full asphalt width is scaled down, e.g. a half width of 20 at scale 0.2 gives 8; any
  // result under 4 is raised to 4.
  const double width = std::max(kThinnestRoad, canvas.size(2 * AsphaltHalfWidth));

  std::string svg;
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(PreviewWidth) +
         "\" height=\"" + std::to_string(PreviewHeight) + "\">\n";
  svg += "  <rect x=\"0\" y=\"0\" width=\"150\" height=\"120\" fill=\"#2f6b2a\"/>\n";

  // Scenery under the road: trees as dark crowns, rocks and blocks grey, walls
  // as light bars.
  for (const TTrackRecord& r : records) {
    if (r.Type != RecordRoadRock)
      continue;
    const ObstacleSize size = obstacleSize(r.Number);
    // Number 9 gets the dark crown colour and numbers 1 to 8 get grey, each drawn as a circle as
    // wide as the obstacle; every other number falls through to a light rectangle. Radii and sizes
    // never go below one picture pixel.
    if (r.Number == 9 || r.Number == 8 || (r.Number >= 1 && r.Number <= 7)) {
      const char* colour = r.Number == 9 ? "#1d4a1a" : "#8d8a80";
      const double radius = std::max(1.0, canvas.size(size.Width / 2.0));
      svg += "  <circle cx=\"" + number(canvas.x(r.X)) + "\" cy=\"" + number(canvas.y(r.Y)) +
             "\" r=\"" + number(radius) + "\" fill=\"" + colour + "\"/>\n";
      continue;
    }
    double left = r.X - size.Width / 2.0;
    double top = r.Y - size.Height / 2.0;
    // Number 12 is placed with its left edge at X and number 13 with its top at Y; all other
    // numbers are centred on X, Y.
    if (r.Number == 12)
      left = r.X;
    if (r.Number == 13)
      top = r.Y;
    svg += "  <rect x=\"" + number(canvas.x(left)) + "\" y=\"" + number(canvas.y(top)) +
           "\" width=\"" + number(std::max(1.0, canvas.size(size.Width))) + "\" height=\"" +
           number(std::max(1.0, canvas.size(size.Height))) + "\" fill=\"#d9d2bf\"/>\n";
  }

  // The light road is drawn first and two pixels wider, so the dark road on top leaves a one-pixel
  // edge on each side.
  svg += "  <path d=\"" + road + "\" fill=\"none\" stroke=\"#e9e9e9\" stroke-width=\"" +
         number(width + 2.0) + "\" stroke-linejoin=\"round\"/>\n";
  svg += "  <path d=\"" + road + "\" fill=\"none\" stroke=\"#3a3d45\" stroke-width=\"" +
         number(width) + "\" stroke-linejoin=\"round\"/>\n";

  if (start != nullptr) {
    // A chequered bar across the road, and an arrow ahead of it.
    const double across = width + 2.0;
    // The bar is 24 track pixels thick, at least 2 picture pixels, and spans the road plus its
    // edges.
    const double thick = std::max(2.0, canvas.size(24.0));
    const double cx = canvas.x(start->X);
    const double cy = canvas.y(start->Y);
    // Param is read as degrees, and the rotation turns the bar about its own centre.
    const std::string turn =
        "rotate(" + std::to_string(start->Param) + " " + number(cx) + " " + number(cy) + ")";
    svg += "  <g transform=\"" + turn + "\">\n";
    svg += "    <rect x=\"" + number(cx - across / 2) + "\" y=\"" + number(cy - thick / 2) +
           "\" width=\"" + number(across) + "\" height=\"" + number(thick) +
           "\" fill=\"#ffffff\"/>\n";
    // A 1-on, 1-off dash pattern on a stroke as thick as the bar lays black squares over the white
    // rect, which makes the chequer.
    svg += "    <line x1=\"" + number(cx - across / 2) + "\" y1=\"" + number(cy) + "\" x2=\"" +
           number(cx + across / 2) + "\" y2=\"" + number(cy) + "\" stroke=\"#111111\" " +
           "stroke-width=\"" + number(thick) + "\" stroke-dasharray=\"1 1\"/>\n";
    svg += "  </g>\n";
    if (pole != nullptr) {
      // The arrow is not rotated by SVG. Instead, the pole's Param in degrees becomes a unit
      // vector: the tip lies width+6 from the start line's centre and the base width+1, with the
      // base corners 3 pixels either side along the perpendicular (-uy, ux).
      const double a = pole->Param * std::numbers::pi / 180.0;
      const double ux = std::cos(a), uy = std::sin(a);
      const double tipX = cx + ux * (width + 6.0), tipY = cy + uy * (width + 6.0);
      const double baseX = cx + ux * (width + 1.0), baseY = cy + uy * (width + 1.0);
      const double half = 3.0;
      svg += "  <path d=\"M " + number(tipX) + " " + number(tipY) + " L " +
             number(baseX - uy * half) + " " + number(baseY + ux * half) + " L " +
             number(baseX + uy * half) + " " + number(baseY - ux * half) +
             " Z\" fill=\"#ffd23f\" stroke=\"#0b1030\" stroke-width=\"0.6\"/>\n";
    }
  }
  // The half-pixel inset keeps the whole one-pixel frame stroke inside the picture.
  svg +=
      "  <rect x=\"0.5\" y=\"0.5\" width=\"149\" height=\"119\" fill=\"none\" "
      "stroke=\"#3b4fa8\"/>\n";
  svg += "</svg>\n";
  return svg;
}
