// The cost of a race: one frame with seven opponents, broken down by what
// moves (cars, obstacles, lines, ground probes), and a whole race
// fast-forwarded without drawing. The race is the test loop, built by the
// race screen from its track file, and a shipped track.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cars/ground_point.h"
#include "cars/headless_race.h"
#include "race/track_catalogue.h"
#include "world/lines.h"
#include "world/scenery.h"

namespace {

using car_testing::HeadlessRace;
using car_testing::LoopTrack;
using Clock = std::chrono::steady_clock;

constexpr int kOpponents = 7;

car_testing::RaceSetup loopRace(int laps) {
  return {0, 0, laps, kOpponents, LoopTrack{}};
}

enum Part { kCars, kObstacles, kLines, kProbes, kOther, kParts };

Part partOf(TSprite* sprite) {
  if (dynamic_cast<TCar*>(sprite) != nullptr)
    return kCars;
  if (dynamic_cast<TRoadRock*>(sprite) != nullptr)
    return kObstacles;
  if (dynamic_cast<TCheckLine*>(sprite) != nullptr ||
      dynamic_cast<TFinishLine*>(sprite) != nullptr) {
    return kLines;
  }
  if (dynamic_cast<TGroundPoint*>(sprite) != nullptr)
    return kProbes;
  return kOther;
}

// The race of the benchmark's argument: -1 the test loop, otherwise that
// slot of the track catalogue with its own opponents, for as many laps as the
// benchmark needs.
std::unique_ptr<HeadlessRace> benchRace(benchmark::State& state) {
  const int slot = static_cast<int>(state.range(0));
  if (slot < 0)
    return std::make_unique<HeadlessRace>(loopRace(100));
  TTrackTable tracks;
  std::int32_t current = 0;
  std::int32_t last = 0;
  BuildTrackCatalogue(tracks, current, last);
  std::string name = tracks[static_cast<std::size_t>(slot)].FileName;
  std::replace(name.begin(), name.end(), '\\', '/');
  if (!std::filesystem::exists(testing_support::builtGameFile(name)))
    return nullptr;
  car_testing::RaceSetup setup;
  setup.track = slot;
  setup.laps = 100;
  return std::make_unique<HeadlessRace>(setup);
}

// One fast-forwarded race frame with the sprites' steps timed by part; the
// engine's pass is taken over sprite by sprite in its own order.
void BM_RaceFrameByPart(benchmark::State& state) {
  auto race = benchRace(state);
  if (race == nullptr) {
    state.SkipWithError("the track is not among the built tracks");
    return;
  }
  // Past the start lights, the field strung out.
  race->run(true, [&, frames = 0]() mutable { return ++frames > 600; });
  double spent[kParts] = {};
  std::vector<TSprite*> pass;
  std::vector<Part> parts;
  for (auto _ : state) {
    race->fastFrameWith([&] {
      TOmegaSprite& engine = race->form().OmegaSprite1;
      pass.clear();
      for (int i = 0; i < engine.Count(); ++i)
        pass.push_back(engine.Items(i));
      for (TSprite* sprite : pass) {
        const Part part = partOf(sprite);
        const auto start = Clock::now();
        sprite->Move();
        spent[part] += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
      }
    });
  }
  const char* names[kParts] = {"cars_us", "obstacles_us", "lines_us", "probes_us", "other_us"};
  for (int p = 0; p < kParts; ++p) {
    state.counters[names[p]] = benchmark::Counter(spent[p], benchmark::Counter::kAvgIterations);
  }
  state.counters["sprites"] = race->form().OmegaSprite1.Count();
  state.counters["opponents"] = race->form().Race.OpponentCount;
}
// The test loop, then the first shipped track with seven opponents.
BENCHMARK(BM_RaceFrameByPart)->Arg(-1)->Arg(6)->Unit(benchmark::kMicrosecond);

// The race screen's own frame routine, drawing included, for comparison.
void BM_RaceFrameDrawn(benchmark::State& state) {
  HeadlessRace race(loopRace(100));
  race.run(true, [&, frames = 0]() mutable { return ++frames > 600; });
  for (auto _ : state) {
    race.run(
        true, [&, frames = 0]() mutable { return frames++ == 1; }, true);
  }
}
BENCHMARK(BM_RaceFrameDrawn)->Unit(benchmark::kMillisecond);

// A whole race of three laps fast-forwarded from the lights to the player's
// finish, the autopilot at the wheel; building the race is not counted.
void BM_FullRaceFastForward(benchmark::State& state) {
  int frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto race = std::make_unique<HeadlessRace>(loopRace(3));
    state.ResumeTiming();
    frames += race->run(true, [&] { return race->form().Race.PlayerFinished; });
    benchmark::DoNotOptimize(race->form().Race.PlayerCar->FinishPlace);
    state.PauseTiming();
    race.reset();
    state.ResumeTiming();
  }
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FullRaceFastForward)->Unit(benchmark::kMillisecond);

}  // namespace
