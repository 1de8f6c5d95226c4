#include "replay_figures.h"

#include <time.h>

#include <algorithm>
#include <optional>
#include <string>
#include <variant>

#include "cars/autopilot.h"
#include "game_process.h"
#include "race/replay_file.h"
#include "world/race_world.h"
#include "world/replay_run.h"

namespace budgets {

namespace {

constexpr int kFramesPerSecond = 90;
constexpr int kLaps = 8;
// The hardest track, as the full-race figure races it.
constexpr int kTrack = 11;
constexpr int kRuns = 5;
// A re-run may take a two-hundredth of the race's own length; a replay of
// it may take a few KB.
constexpr double kMostShareOfRace = 1.0 / 200.0;
constexpr double kMostReplayKb = 8.0;

// The processor time this process has used: the re-run is one thread's work,
// and on a machine shared with other work its wall time says more about the
// others than about the re-run.
double processorSeconds() {
  timespec time{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

}  // namespace

std::vector<Row> replayRows() {
  const std::string rerunFigure = "re-running an 8-lap race (processor time / race length)";
  const std::string sizeFigure = "replay of an 8-lap race";
  std::optional<TReplayRunner> runner;
  try {
    runner.emplace(VANTORIX_GAME_DIR);
  } catch (const std::exception& error) {
    return {skipped(rerunFigure, "<= 1/200", error.what()),
            skipped(sizeFigure, "<= 8 KB", error.what())};
  }
  std::optional<TAutopilot> pilot;
  const TReplay replay = runner->record(
      kTrack, 0, 2024,
      [&pilot](TRaceWorld& world) {
        if (!pilot)
          pilot.emplace(world);
        return pilot->Step();
      },
      MostReplayFrames, kLaps);
  const std::vector<std::uint8_t> bytes = writeReplay(replay);
  const double raceSeconds = static_cast<double>(replay.Frames) / kFramesPerSecond;
  const std::string setup = "track slot " + std::to_string(kTrack + 1) + ", " +
                            std::to_string(kLaps) + " laps, " +
                            std::to_string(replay.OpponentCars.size()) + " opponents, autopilot; " +
                            std::to_string(replay.Frames) + " frames = " + fixed(raceSeconds, 1) +
                            " s" + (replay.Result.Finished ? "" : " (the player did not finish)");
  double best = 0.0;
  double bestWall = 0.0;
  for (int run = 0; run < kRuns; ++run) {
    const double start = processorSeconds();
    const double wallStart = now();
    const TReplayRun result = runner->run(bytes);
    const double seconds = processorSeconds() - start;
    const double wall = now() - wallStart;
    if (std::holds_alternative<TReplayRefusal>(result)) {
      return {Row{rerunFigure, "refused", "<= 1/200", Verdict::Missed,
                  std::get<TReplayRefusal>(result).Reason}};
    }
    best = run == 0 ? seconds : std::min(best, seconds);
    bestWall = run == 0 ? wall : std::min(bestWall, wall);
  }
  const double share = best / raceSeconds;
  return {atMost(rerunFigure, share * 1000.0, kMostShareOfRace * 1000.0, "/1000", 2,
                 setup + "; best of " + std::to_string(kRuns) + " re-runs " + fixed(best, 3) +
                     " s of processor time = 1/" + fixed(1.0 / share, 0) + " of the race (" +
                     fixed(bestWall, 3) + " s of wall time)"),
          atMost(sizeFigure, static_cast<double>(bytes.size()) / 1024.0, kMostReplayKb, "KB", 2,
                 setup + "; " + std::to_string(replay.Records.size()) + " records, " +
                     std::to_string(bytes.size()) + " bytes")};
}

}  // namespace budgets
