// Races back to back on every track, for hours of game time, through the
// game's own screens: the race (the autopilot drives the player's car, every
// opponent of the track races), the race-over screen counted up to "Next",
// the question answered "No", the choice of track and of car with the Return
// key, and the next race. The race screen is fast-forwarded (no drawing).
//
// Between races it samples the resident memory of the process and the heap
// in use, and fails when they grow past the first races of a track by more
// than a small margin: a race that keeps something alive after it ends would
// make a long evening of play slower and slower. Built with the sanitizers
// (scripts/soak.sh), it also stops at the first memory error or undefined
// behaviour, and LeakSanitizer checks at exit that nothing was leaked.
//
//   vantorix_soak [--minutes M] [--tracks 1,2,...] [--laps N]
//
// M is the game time per track (the frame clock's 90 frames a second); N,
// when given, replaces every track's lap count so that short runs still see
// races end and start again.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/form.h"
#include "app/screen_race.h"
#include "cars/autopilot.h"
#include "cars/enemy_car.h"
#include "cars/player.h"
#include "platform/keys.h"
#include "players/player_profile.h"
#include "support/headless_game.h"

#if defined(__SANITIZE_ADDRESS__)
#define VANTORIX_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTORIX_SOAK_ASAN 1
#endif
#endif

#ifdef VANTORIX_SOAK_ASAN
// The sanitizer runtime's count of the bytes handed out and not yet freed
// (gcc ships the runtime without its header).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

constexpr double kFramesPerSecond = 90.0;
constexpr int kStartSignal = 250;
constexpr int kTrackCount = 12;
// The memory may settle over a track's first races (pictures, pools, the
// allocator's own tables): the first third of them, and at least two. After
// them it must stay flat. The resident memory of a sanitizer build swings by
// a few megabytes from race to race as its quarantine turns over; the heap in
// use does not.
constexpr int kLeastWarmUpRaces = 2;
constexpr double kRssMarginMb = 8.0;
constexpr double kHeapMarginMb = 1.0;
// Bounds on screens that must end by themselves, so a stuck screen fails the
// soak instead of hanging it.
constexpr int kMostMenuFrames = 3000;

struct Options {
  double minutes = 30.0;
  std::vector<int> tracks;  // 0-based
  int laps = -1;
};

double residentMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// The bytes the program holds on the heap: the sanitizer's allocator count in
// a sanitizer build, malloc's own count otherwise.
double heapInUseMb() {
#ifdef VANTORIX_SOAK_ASAN
  return static_cast<double>(__sanitizer_get_current_allocated_bytes()) / 1048576.0;
#else
  return static_cast<double>(mallinfo2().uordblks) / 1048576.0;
#endif
}

struct Sample {
  int race = 0;
  double rss = 0.0;
  double heap = 0.0;
};

struct TrackFigures {
  int track = 0;
  int races = 0;
  int finished = 0;
  long raceFrames = 0;
  long otherFrames = 0;
  std::vector<Sample> samples;
};

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "soak: %s\n", what.c_str());
  std::fflush(stderr);
  std::exit(1);
}

Options parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc)
        fail(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--minutes") {
      options.minutes = std::stod(value());
    } else if (arg == "--laps") {
      options.laps = std::stoi(value());
    } else if (arg == "--tracks") {
      std::stringstream list(value());
      std::string item;
      while (std::getline(list, item, ',')) {
        const int track = std::stoi(item);
        if (track < 1 || track > kTrackCount)
          fail("tracks are numbered 1 to 12");
        options.tracks.push_back(track - 1);
      }
    } else {
      fail("unknown argument " + arg +
           " (usage: vantorix_soak [--minutes M] [--tracks 1,2,...] [--laps N])");
    }
  }
  if (options.tracks.empty()) {
    for (int track = 0; track < kTrackCount; ++track)
      options.tracks.push_back(track);
  }
  return options;
}

class Soak {
 public:
  explicit Soak(const Options& options) : options_(options) {
    game_.start();
    TForm1& form = game_.form();
    addProfile(form.Profiles, form.ProfileCount, form.CurrentProfile, "Soak");
    form.ApplyCurrentProfile();
    form.LeaveScreen(form.CurrentScreen);
    form.EnterScreen(gsChooseTrack);
    form.CreateMenuDecorations();
  }

  ~Soak() {
    TForm1& form = game_.form();
    form.LeaveScreen(form.CurrentScreen);
  }

  Soak(const Soak&) = delete;
  Soak& operator=(const Soak&) = delete;

  TrackFigures runTrack(int track) {
    TrackFigures figures;
    figures.track = track;
    const long frames = static_cast<long>(options_.minutes * 60.0 * kFramesPerSecond);
    while (figures.raceFrames < frames) {
      startRace(track, figures);
      const bool finished = race(figures, frames);
      if (finished) {
        ++figures.finished;
        leaveResults(figures);
      } else {
        abandonRace(figures);
      }
      ++figures.races;
      figures.samples.push_back({figures.races, residentMb(), heapInUseMb()});
    }
    return figures;
  }

 private:
  void menuFrame(TrackFigures& figures) {
    game_.frame();
    ++figures.otherFrames;
  }

  void tapUntil(SDL_Keycode key, TGameScreen wanted, TrackFigures& figures) {
    TForm1& form = game_.form();
    for (int frame = 0; form.CurrentScreen != wanted; ++frame) {
      if (frame == kMostMenuFrames)
        fail("the key did not lead to screen " + std::to_string(wanted));
      if (frame % 10 == 0)
        game_.tapKey(key);
      menuFrame(figures);
    }
  }

  // From the choice of track, as a player does it: the track, Return, the
  // car, Return.
  void startRace(int track, TrackFigures& figures) {
    TForm1& form = game_.form();
    if (form.CurrentScreen != gsChooseTrack)
      fail("a race should start from the choice of track");
    TTrackInfo& info = form.Tracks[static_cast<std::size_t>(track)];
    if (options_.laps >= 0)
      info.Laps = options_.laps;
    for (TTrackInfo& each : form.Tracks)
      each.Available = true;
    for (TCarInfo& car : form.Cars)
      car.Available = true;
    form.UnlockedCars = static_cast<std::int32_t>(form.Cars.size());
    form.CurrentTrack = track;
    form.CurrentCar = (figures.races + track) % static_cast<int>(form.Cars.size());
    tapUntil(SDLK_RETURN, gsChooseCar, figures);
    tapUntil(SDLK_RETURN, gsRace, figures);
    if (form.Race.OpponentCount != std::clamp(info.Opponents, 0, 7))
      fail("the race has " + std::to_string(form.Race.OpponentCount) + " opponents instead of " +
           std::to_string(info.Opponents));
    form.RaceScreen().Autopilot().emplace(form.Race);
  }

  // Fast-forwarded race frames until the race-over screen opens (true), or
  // until the player has not finished in twice the time the slowest
  // opponent needs, or the soak's time is up (false).
  bool race(TrackFigures& figures, long soakFrames) {
    TForm1& form = game_.form();
    const double lap =
        form.Race.PathDistance[static_cast<std::size_t>(form.Race.WaypointCount)] * 10.0;
    const long limit =
        kStartSignal + static_cast<long>(2 * (form.Race.RaceLaps + 2) * (lap + 2000) / 1.5);
    for (long frame = 0; frame < limit; ++frame) {
      if (form.CurrentScreen == gsRaceOver)
        return true;
      if (form.CurrentScreen != gsRace)
        fail("the race left its screen by itself");
      form.RaceScreen().SetFastForward(true);
      form.OmegaTimer1Timer();
      if (form.RaceTimer.Enabled())
        form.RaceTimerTimer();
      ++figures.raceFrames;
      if (figures.raceFrames >= soakFrames && !form.Race.PlayerFinished)
        return false;
    }
    return form.CurrentScreen == gsRaceOver;
  }

  // The race-over screen counted up, "Next", then "No" to sending the score.
  void leaveResults(TrackFigures& figures) {
    TForm1& form = game_.form();
    form.RaceScreen().SetFastForward(false);
    for (int frame = 0; !form.MenuButtons[0]->Visible; ++frame) {
      if (frame == kMostMenuFrames)
        fail("the race-over screen never offered Next");
      menuFrame(figures);
    }
    game_.click(354 + 45, 372 + 15);
    menuFrame(figures);
    if (!form.MenuButtons[1]->Visible)
      fail("Next did not ask whether to send the score");
    game_.click(418 + 40, 347 + 15);
    menuFrame(figures);
    if (form.CurrentScreen != gsChooseTrack)
      fail("No did not lead back to the choice of track");
  }

  // Escape, then Return on the question: the main menu, then the choice of
  // track as its button leads there.
  void abandonRace(TrackFigures& figures) {
    TForm1& form = game_.form();
    form.RaceScreen().SetFastForward(false);
    form.RaceScreen().Autopilot().reset();
    tapUntil(SDLK_ESCAPE, gsExitRace, figures);
    tapUntil(SDLK_RETURN, gsMainMenu, figures);
    form.LeaveScreen(gsMainMenu);
    form.EnterScreen(gsChooseTrack);
  }

  Options options_;
  testing_support::HeadlessGame game_;
};

// Growth past the largest sample of the warm-up races.
bool memoryStaysFlat(const TrackFigures& figures) {
  const std::size_t warmUp =
      std::max(static_cast<std::size_t>(kLeastWarmUpRaces), figures.samples.size() / 3);
  if (figures.samples.size() <= warmUp)
    return true;
  double rssBase = 0.0;
  double heapBase = 0.0;
  for (std::size_t i = 0; i < warmUp; ++i) {
    rssBase = std::max(rssBase, figures.samples[i].rss);
    heapBase = std::max(heapBase, figures.samples[i].heap);
  }
  bool flat = true;
  for (std::size_t i = warmUp; i < figures.samples.size(); ++i) {
    const Sample& s = figures.samples[i];
    if (s.rss > rssBase + kRssMarginMb || s.heap > heapBase + kHeapMarginMb) {
      std::fprintf(stderr,
                   "soak: track %d, after race %d: %.1f MB resident, %.2f MB heap; the first "
                   "%zu races reached %.1f MB and %.2f MB\n",
                   figures.track + 1, s.race, s.rss, s.heap, warmUp, rssBase, heapBase);
      flat = false;
    }
  }
  return flat;
}

void report(const TrackFigures& figures) {
  std::printf(
      "track %2d: %d races (%d finished by the autopilot), %.1f min of race, %.1f min "
      "of other screens\n",
      figures.track + 1, figures.races, figures.finished,
      static_cast<double>(figures.raceFrames) / kFramesPerSecond / 60.0,
      static_cast<double>(figures.otherFrames) / kFramesPerSecond / 60.0);
  std::printf("  resident MB:");
  for (const Sample& s : figures.samples)
    std::printf(" %.1f", s.rss);
  std::printf("\n  heap MB:");
  for (const Sample& s : figures.samples)
    std::printf(" %.2f", s.heap);
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const Options options = parseOptions(argc, argv);
  bool flat = true;
  try {
    Soak soak(options);
    for (const int track : options.tracks) {
      const TrackFigures figures = soak.runTrack(track);
      report(figures);
      flat = memoryStaysFlat(figures) && flat;
    }
  } catch (const std::exception& error) {
    fail(error.what());
  }
  std::printf("memory %s\n", flat ? "flat" : "GROWS");
  return flat ? 0 : 1;
}
