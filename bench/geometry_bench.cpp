// The contact test that every line, obstacle and car pair runs each frame.
#include <benchmark/benchmark.h>

#include "race/geometry.h"

namespace {

// A car-sized quadrilateral turned by 30 degrees, and a wall row near it.
const TQuad Car = rectangleCorners(380, 305, 32, 16, 30);

// No corner of either lies inside the other: all eight point tests run, the
// common case for obstacles the car is not touching.
void BM_QuadsOverlapApart(benchmark::State& state) {
  const TQuad wall = rectangleCorners(500, 300, 300, 40, 0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(QuadsOverlap(Car, wall));
  }
}
BENCHMARK(BM_QuadsOverlapApart);

// The first corner tested is inside: the answer comes after one point test.
void BM_QuadsOverlapTouching(benchmark::State& state) {
  const TQuad wall = rectangleCorners(370, 300, 300, 40, 0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(QuadsOverlap(Car, wall));
  }
}
BENCHMARK(BM_QuadsOverlapTouching);

// One frame's worth for a busy track: 8 cars against 120 obstacles and lines.
void BM_QuadsOverlapFrameOfContacts(benchmark::State& state) {
  TQuad obstacles[120];
  for (int i = 0; i < 120; ++i) {
    obstacles[i] = rectangleCorners(40.0 * i - 2000.0, 37.0 * (i % 17) - 300.0, 60, 60, 7.0 * i);
  }
  TQuad cars[8];
  for (int c = 0; c < 8; ++c)
    cars[c] = rectangleCorners(200.0 + 50.0 * c, 300, 32, 16, 45.0 * c);
  for (auto _ : state) {
    int contacts = 0;
    for (const TQuad& car : cars) {
      for (const TQuad& obstacle : obstacles)
        contacts += QuadsOverlap(obstacle, car) ? 1 : 0;
    }
    benchmark::DoNotOptimize(contacts);
  }
  state.SetItemsProcessed(state.iterations() * 8 * 120);
}
BENCHMARK(BM_QuadsOverlapFrameOfContacts)->Unit(benchmark::kMicrosecond);

}  // namespace
