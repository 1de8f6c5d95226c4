// Every performance figure of the game against its budget, in one run, as a
// table. The frame budget is 1/90 s. Figures that need a window are measured
// on the renderer the game picks in a real window (under Xvfb, where OpenGL
// is llvmpipe: the software renderer, what a player gets on a machine
// without a graphics card) and are skipped when there is no display. Where
// the peer is installed, the first window and the race frame are measured
// beside it (side_by_side.h). scripts/budgets.sh starts Xvfb and runs this
// program.
//
// The program exits with 1 when a measured figure misses its budget.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/form.h"
#include "budget_table.h"
#include "cars/player.h"
#include "game_process.h"
#include "race_session.h"
#include "replay_figures.h"
#include "side_by_side.h"

namespace {

using namespace budgets;

constexpr double kHalfFrameMs = kFrameBudgetMs / 2;
constexpr double kFiftiethFrameMs = kFrameBudgetMs / 50;
constexpr int kFramesPerSecond = 90;
constexpr int kOpponents = 7;
// Frames into the race before measuring: the lights are out at frame 300,
// and three more seconds string the field out along the track.
constexpr int kMidRace = 600;
// Enough laps that no measured race ends on its own.
constexpr int kEndlessLaps = 100;
constexpr int kFullRaceSlot = 11;
// The logo lasts 550 frames; a little over that, the main menu is up.
constexpr double kLogoSeconds = 8.0;
constexpr double kIdleSeconds = 10.0;
constexpr int kStarts = 5;
const char* const kFirstFrameLine = "first frame presented";
const char* const kRaceForMemory = "--race-for-memory";

bool haveDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0';
}

// The first figure of /proc/loadavg: other work on the machine slows the
// frames down, so the table says how busy it was.
std::string loadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string first;
  file >> first;
  return first.empty() ? "unknown" : first;
}

void progress(const std::string& text) {
  std::cerr << "budgets: " << text << std::endl;
}

std::string trackText(const TrackChoice& track) {
  return track.fileName + " (slot " + std::to_string(track.slot) + ", lap " +
         fixed(track.lapPixels, 0) + " px)";
}

FrameTimes drawnRaceFrames(const TrackChoice& track, bool windowed, std::string& renderer,
                           int players = 1) {
  RaceChoice choice{track.slot, kEndlessLaps, kOpponents, windowed};
  choice.players = players;
  RaceSession race(choice);
  race.frames(kMidRace, false);
  race.frames(60, true);
  FrameTimes times;
  for (int i = 0; i < 900; ++i)
    times.add(race.frame(true));
  renderer = race.form().OmegaScreen1.RendererName();
  return times;
}

std::vector<Row> raceFrameRows(const std::optional<TrackChoice>& track, bool inWindow,
                               bool onSoftware) {
  const std::string budget = "<= " + fixed(kHalfFrameMs, 2) + " ms";
  std::vector<Row> rows;
  if (!track) {
    if (inWindow)
      rows.push_back(skipped("race frame, drawn in a window", budget, "no track file"));
    if (onSoftware)
      rows.push_back(skipped("race frame, software renderer", budget, "no track file"));
    return rows;
  }
  const std::string where = "largest track " + trackText(*track) + ", 7 opponents, mid-race; ";
  if (inWindow && haveDisplay()) {
    progress("race frames in a window");
    std::string renderer;
    const FrameTimes times = drawnRaceFrames(*track, true, renderer);
    rows.push_back(atMost("race frame, drawn in a window (" + renderer + ")", times.median(),
                          kHalfFrameMs, "ms", 2, where + times.summary()));
  } else if (inWindow) {
    rows.push_back(skipped("race frame, drawn in a window", budget, "no display"));
  }
  if (!onSoftware)
    return rows;
  progress("race frames on the software renderer");
  std::string renderer;
  const FrameTimes times = drawnRaceFrames(*track, false, renderer);
  rows.push_back(atMost("race frame, software renderer (offscreen)", times.median(), kHalfFrameMs,
                        "ms", 2, where + times.summary()));
  return rows;
}

// Four friends on one machine: four views of the race drawn each frame, on
// the renderer of a machine without a graphics card, within the same budget
// as the race of one player.
Row splitRaceFrameRow(const std::optional<TrackChoice>& track) {
  const std::string figure = "race frame, four players split, software renderer (offscreen)";
  if (!track)
    return skipped(figure, "<= " + fixed(kHalfFrameMs, 2) + " ms", "no track file");
  progress("race frames of four players on the software renderer");
  std::string renderer;
  const FrameTimes times = drawnRaceFrames(*track, false, renderer, 4);
  return atMost(figure, times.median(), kHalfFrameMs, "ms", 2,
                "largest track " + trackText(*track) + ", 4 players and 4 opponents, mid-race; " +
                    times.summary());
}

Row fastRaceFrameRow(const std::optional<TrackChoice>& track) {
  const std::string figure = "race frame, not drawn (fast-forward)";
  if (!track)
    return skipped(figure, "<= " + fixed(kFiftiethFrameMs, 3) + " ms", "no track file");
  progress("race frames without drawing");
  RaceSession race({track->slot, kEndlessLaps, kOpponents, false});
  race.frames(kMidRace, false);
  FrameTimes times;
  for (int i = 0; i < 4000; ++i)
    times.add(race.frame(false));
  return atMost(figure, times.median(), kFiftiethFrameMs, "ms", 3,
                "largest track, 7 opponents, mid-race; " + times.summary());
}

Row fullRaceRow() {
  const std::string figure = "full race fast-forwarded, track slot 11";
  const auto track = catalogueTrack(kFullRaceSlot);
  if (!track)
    return skipped(figure, ">= 200x real time", "its track file is not built");
  progress("a full race fast-forwarded");
  RaceSession race({kFullRaceSlot, -1, -1, false, true});
  TForm1& form = race.form();
  // Every car gets round at an average of at least one pixel a frame.
  const int limit = RaceSession::kLightsOut +
                    static_cast<int>((form.Race.RaceLaps + 2) * (track->lapPixels + 2000));
  int frames = 0;
  double gameSeconds = 0.0;
  const double start = now();
  while (!race.everyCarIn() && frames < limit) {
    gameSeconds += race.frame(false);
    ++frames;
  }
  const double wallSeconds = now() - start;
  const std::string setup = track->fileName + ", " + std::to_string(form.Race.RaceLaps) +
                            " laps, " + std::to_string(form.Race.OpponentCount) + " opponents";
  if (!race.everyCarIn()) {
    return Row{figure, "did not finish", ">= 200x real time", Verdict::Missed,
               setup + ": " + std::to_string(form.Race.NextPlace - 1) + " cars in after " +
                   std::to_string(frames) + " frames"};
  }
  const double raceSeconds = static_cast<double>(frames) / kFramesPerSecond;
  const double speed = raceSeconds / gameSeconds;
  const auto& last = form.Race.Results[static_cast<std::size_t>(form.Race.NextPlace - 1)].Time;
  return atLeast(figure, speed, 200.0, "x real time", 0,
                 setup + ", lights to the last finisher: " + std::to_string(frames) + " frames = " +
                     fixed(raceSeconds, 1) + " s of game time (race clock " + FormatRaceTime(last) +
                     ") in " + fixed(gameSeconds, 3) + " s of the game's frames (" +
                     fixed(wallSeconds, 3) + " s with the autopilot)");
}

Row menuFrameRow() {
  const std::string figure = "main-menu frame in a window";
  if (!haveDisplay())
    return skipped(figure, "<= " + fixed(kHalfFrameMs, 2) + " ms", "no display");
  progress("main-menu frames in a window");
  testing_support::GameSetup setup;
  setup.windowed = true;
  testing_support::HeadlessGame game(setup);
  game.start();
  game.form().LeaveScreen(gsLogo);
  game.form().EnterScreen(gsMainMenu);
  // The buttons slide in over the first frames; the menu at rest is measured.
  game.frames(60);
  FrameTimes times;
  for (int i = 0; i < 900; ++i) {
    const double start = now();
    game.frame();
    times.add(now() - start);
  }
  return atMost(figure + " (" + game.form().OmegaScreen1.RendererName() + ")", times.median(),
                kHalfFrameMs, "ms", 2,
                "stars, planets, lights, greeting line, GUI; " + times.summary());
}

std::vector<std::string> gameEnvironment() {
  return {std::string("VANTORIX_ANNOUNCE_FIRST_FRAME=1")};
}

Row startUpRow() {
  const std::string figure = "start-up to the first presented frame";
  if (!haveDisplay())
    return skipped(figure, "<= 0.500 s", "no display");
  progress("starting the program");
  PlayerFolder folder;
  FrameTimes times;
  for (int i = 0; i < kStarts; ++i) {
    const double start = now();
    ChildProcess game(folder.program(), {}, folder.path(), gameEnvironment());
    if (!game.waitForLine(kFirstFrameLine, 30.0)) {
      return Row{figure, "no frame", "<= 0.500 s", Verdict::Missed,
                 "the program presented no frame within 30 s"};
    }
    times.add(now() - start);
  }
  return atMost(figure, times.median() / 1000.0, 0.5, "s", 3,
                "the program in a copy of the game folder, from its start to its first frame "
                "handed to the window; median of " +
                    std::to_string(kStarts) + " starts, fastest " +
                    fixed(times.percentile(0) / 1000.0, 3) + " s, slowest " +
                    fixed(times.percentile(100) / 1000.0, 3) + " s");
}

// The child's part of the peak-memory figure: a race in a window as the
// game runs it, drawn, through the lights and well into the race.
int raceForMemory() {
  const auto track = longestTrack(kOpponents);
  if (!track)
    return 1;
  RaceSession race({track->slot, kEndlessLaps, kOpponents, haveDisplay()});
  race.frames(kMidRace, true);
  race.frames(1800, false);
  race.frames(300, true);
  return 0;
}

Row peakMemoryRow(const std::optional<TrackChoice>& track) {
  const std::string figure = "peak memory during a race";
  if (!track)
    return skipped(figure, "<= 150 MB", "no track file is built");
  progress("peak memory of a race");
  ChildProcess child(ownProgram(), {kRaceForMemory}, std::filesystem::current_path(), {});
  const auto kibibytes = child.waitForExit(600.0);
  if (!kibibytes)
    return Row{figure, "failed", "<= 150 MB", Verdict::Missed, "the race failed"};
  const double megabytes = static_cast<double>(*kibibytes) * 1024.0 / 1e6;
  return atMost(figure, megabytes, 150.0, "MB", 1,
                "maximum resident size of a process that starts the game " +
                    std::string(haveDisplay() ? "in a window" : "headless") +
                    " and races the largest track with 7 opponents for 2700 frames, the first " +
                    std::to_string(kMidRace) + " and the last 300 drawn");
}

Row idleCpuRow() {
  const std::string figure = "idle processor use on the main menu";
  if (!haveDisplay())
    return skipped(figure, "<= 0.25 cores", "no display");
  progress("the program idling on the main menu");
  PlayerFolder folder;
  ChildProcess game(folder.program(), {}, folder.path(), gameEnvironment());
  if (!game.waitForLine(kFirstFrameLine, 30.0)) {
    return Row{figure, "no frame", "<= 0.25 cores", Verdict::Missed, "the program did not start"};
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(kLogoSeconds));
  const double cpuStart = game.cpuSeconds();
  const double mainStart = game.cpuSeconds(true);
  const double start = now();
  std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSeconds));
  const double wall = now() - start;
  const double cores = (game.cpuSeconds() - cpuStart) / wall;
  const double mainCores = (game.cpuSeconds(true) - mainStart) / wall;
  return atMost(figure, cores, 0.25, "cores", 2,
                "the program's processor time over " + fixed(kIdleSeconds, 0) +
                    " s of wall time on the main menu at 90 frames a second, all its threads, "
                    "from /proc; the game's own thread " +
                    fixed(mainCores, 2) +
                    " cores, the rest the renderer's and the sound's threads");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == kRaceForMemory)
    return raceForMemory();
  // Figures can be picked by name, for profiling one of them: race (both
  // renderers and the split race), race-window, race-software, race-split,
  // fast, full, menu, start-up,
  // memory, idle, replay (re-running a race and its size), peer (both
  // side-by-side figures), peer-window, peer-race.
  std::set<std::string> picked(argv + 1, argv + argc);
  const auto wanted = [&](const std::string& name) { return picked.empty() || picked.count(name); };
  std::vector<Row> rows;
  const auto track = longestTrack(kOpponents);
  const bool raceWindow = wanted("race") || wanted("race-window");
  const bool raceSoftware = wanted("race") || wanted("race-software");
  for (Row& row : raceFrameRows(track, raceWindow, raceSoftware))
    rows.push_back(std::move(row));
  if (wanted("race") || wanted("race-split"))
    rows.push_back(splitRaceFrameRow(track));
  if (wanted("fast"))
    rows.push_back(fastRaceFrameRow(track));
  if (wanted("full"))
    rows.push_back(fullRaceRow());
  if (wanted("menu"))
    rows.push_back(menuFrameRow());
  if (wanted("start-up"))
    rows.push_back(startUpRow());
  if (wanted("memory"))
    rows.push_back(peakMemoryRow(track));
  if (wanted("idle"))
    rows.push_back(idleCpuRow());
  if (wanted("replay")) {
    for (Row& row : replayRows())
      rows.push_back(std::move(row));
  }
  for (Row& row : sideBySideRows(wanted("peer") || wanted("peer-window"),
                                 wanted("peer") || wanted("peer-race")))
    rows.push_back(std::move(row));
  std::cout << "\nVantorix budgets (frame budget " << fixed(kFrameBudgetMs, 1)
            << " ms, 90 frames a second; load average at the end " << loadAverage() << ")\n\n";
  printTable(std::cout, rows);
  for (const Row& row : rows) {
    if (row.verdict == Verdict::Missed)
      return 1;
  }
  return 0;
}
