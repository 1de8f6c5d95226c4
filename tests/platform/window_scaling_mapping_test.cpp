// Where the 800 x 600 surface lies in an output of any size, and which surface
// point a window position stands on.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "platform/screen.h"

using platform::letterboxRect;
using platform::PixelSize;
using platform::windowToSurface;

namespace {

struct Point {
  int x;
  int y;
  bool operator==(const Point&) const = default;
};

void PrintTo(const Point& p, std::ostream* out) {
  *out << "(" << p.x << ", " << p.y << ")";
}

struct Rect {
  int x;
  int y;
  int w;
  int h;
  bool operator==(const Rect&) const = default;
};

void PrintTo(const Rect& r, std::ostream* out) {
  *out << r.w << " x " << r.h << " at (" << r.x << ", " << r.y << ")";
}

Rect shown(int width, int height) {
  const SDL_Rect r = letterboxRect({width, height});
  return {r.x, r.y, r.w, r.h};
}

// A window whose points are its pixels, as on an ordinary display.
Point click(int x, int y, int width, int height) {
  const SDL_Point p = windowToSurface(x, y, {width, height}, {width, height});
  return {p.x, p.y};
}

}  // namespace

TEST(WindowScalingMapping, TheSurfaceFillsAsMuchAsItsAspectAllows) {
  EXPECT_EQ(shown(800, 600), (Rect{0, 0, 800, 600}));
  EXPECT_EQ(shown(1600, 1200), (Rect{0, 0, 1600, 1200}));
  EXPECT_EQ(shown(1920, 1080), (Rect{240, 0, 1440, 1080})) << "bars left and right";
  EXPECT_EQ(shown(1280, 1024), (Rect{0, 32, 1280, 960})) << "bars above and below";
  EXPECT_EQ(shown(1600, 1000), (Rect{133, 0, 1333, 1000}));
  EXPECT_EQ(shown(400, 300), (Rect{0, 0, 400, 300}));
}

TEST(WindowScalingMapping, AtTheWindowsFirstSizeAPositionIsItsOwnPoint) {
  for (const Point p : {Point{0, 0}, Point{1, 1}, Point{400, 300}, Point{799, 599}}) {
    EXPECT_EQ(click(p.x, p.y, 800, 600), p);
  }
}

TEST(WindowScalingMapping, DoubleSizeHalvesThePositions) {
  EXPECT_EQ(click(0, 0, 1600, 1200), (Point{0, 0}));
  EXPECT_EQ(click(1, 1, 1600, 1200), (Point{0, 0}));
  EXPECT_EQ(click(2, 3, 1600, 1200), (Point{1, 1}));
  EXPECT_EQ(click(800, 600, 1600, 1200), (Point{400, 300}));
  EXPECT_EQ(click(1599, 1199, 1600, 1200), (Point{799, 599}));
}

TEST(WindowScalingMapping, SideBarsLieOutsideTheSurface) {
  // 1920 x 1080: the surface is 1440 wide from x = 240, at scale 1.8.
  EXPECT_EQ(click(0, 540, 1920, 1080).x, -134);
  EXPECT_EQ(click(239, 540, 1920, 1080), (Point{-1, 300}));
  EXPECT_EQ(click(240, 540, 1920, 1080), (Point{0, 300}));
  EXPECT_EQ(click(960, 540, 1920, 1080), (Point{400, 300}));
  EXPECT_EQ(click(1679, 1079, 1920, 1080), (Point{799, 599}));
  EXPECT_EQ(click(1680, 0, 1920, 1080), (Point{800, 0}));
}

TEST(WindowScalingMapping, BarsAboveAndBelowLieOutsideTheSurface) {
  // 1280 x 1024: the surface is 960 high from y = 32, at scale 1.6.
  EXPECT_EQ(click(640, 31, 1280, 1024), (Point{400, -1}));
  EXPECT_EQ(click(640, 32, 1280, 1024), (Point{400, 0}));
  EXPECT_EQ(click(640, 991, 1280, 1024), (Point{400, 599}));
  EXPECT_EQ(click(640, 992, 1280, 1024), (Point{400, 600}));
}

TEST(WindowScalingMapping, TheLastBarPixelBeforeTheSurfaceIsNotItsFirstColumn) {
  // Scale 1333 / 800: the bar pixel's centre lies 0.3 surface pixels before
  // the edge, which must not round onto column 0.
  EXPECT_EQ(click(132, 500, 1600, 1000).x, -1);
  EXPECT_EQ(click(133, 500, 1600, 1000).x, 0);
}

TEST(WindowScalingMapping, EveryPointIsFoundWhereItIsDrawn) {
  const PixelSize sizes[] = {{800, 600},   {1024, 768},  {1280, 1024}, {1366, 768},
                             {1920, 1080}, {1600, 1000}, {2560, 1440}, {1000, 1000}};
  for (const PixelSize size : sizes) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    const SDL_Rect r = letterboxRect(size);
    for (int x = 0; x < 800; x += 37) {
      for (int y = 0; y < 600; y += 29) {
        // The window pixel under the centre of surface pixel (x, y).
        const int wx = static_cast<int>(std::floor(r.x + (x + 0.5) * r.w / 800.0));
        const int wy = static_cast<int>(std::floor(r.y + (y + 0.5) * r.h / 600.0));
        ASSERT_EQ(click(wx, wy, size.width, size.height), (Point{x, y}));
      }
    }
  }
}

TEST(WindowScalingMapping, ASmallWindowStillReachesBothEdges) {
  EXPECT_EQ(click(0, 0, 400, 300), (Point{1, 1}));
  EXPECT_EQ(click(399, 299, 400, 300), (Point{799, 599}));
  EXPECT_EQ(click(200, 150, 400, 300), (Point{401, 301}));
}

TEST(WindowScalingMapping, HighDensityOutputsCountWindowPointsNotPixels) {
  // A window of 800 x 600 points drawn on 1600 x 1200 pixels.
  const auto dense = [](int x, int y, PixelSize window, PixelSize output) {
    const SDL_Point p = windowToSurface(x, y, window, output);
    return Point{p.x, p.y};
  };
  EXPECT_EQ(dense(0, 0, {800, 600}, {1600, 1200}), (Point{0, 0}));
  EXPECT_EQ(dense(400, 300, {800, 600}, {1600, 1200}), (Point{400, 300}));
  EXPECT_EQ(dense(799, 599, {800, 600}, {1600, 1200}), (Point{799, 599}));
  // 960 x 600 points on 1920 x 1200 pixels: bars 160 pixels, 80 points wide.
  EXPECT_EQ(dense(79, 0, {960, 600}, {1920, 1200}), (Point{-1, 0}));
  EXPECT_EQ(dense(80, 0, {960, 600}, {1920, 1200}), (Point{0, 0}));
  EXPECT_EQ(dense(880, 599, {960, 600}, {1920, 1200}), (Point{800, 599}));
}

TEST(WindowScalingMapping, AWindowWithNoAreaLeavesPositionsAlone) {
  // A minimised window reports no size; nothing may divide by it.
  EXPECT_EQ(shown(0, 0).w, 0);
  const SDL_Point p = windowToSurface(10, 20, {0, 0}, {0, 0});
  EXPECT_EQ((Point{p.x, p.y}), (Point{10, 20}));
}
