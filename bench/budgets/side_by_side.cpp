#include "side_by_side.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "game_process.h"
#include "support/headless_game.h"

// Last: Xlib's macros (None, Status, Bool...) would rewrite the game's own
// names.
#include <X11/Xlib.h>

namespace budgets {

namespace {

constexpr int kStarts = 5;
constexpr double kRaceSeconds = 10.0;
constexpr double kOurFramesPerSecond = 90.0;
constexpr double kPeerFramesPerSecond = 60.0;
// The logo lasts 550 frames; a little over that, the main menu is up.
constexpr double kLogoSeconds = 8.0;

void sleepFor(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// The display's top-level windows as they are mapped: the root window's
// structure notifications, asked for before the program starts, so no map
// is missed.
class MapWatch {
 public:
  MapWatch() : display_(XOpenDisplay(nullptr), XCloseDisplay) {
    if (!display_)
      throw std::runtime_error("cannot open the display");
    XSelectInput(display_.get(), DefaultRootWindow(display_.get()), SubstructureNotifyMask);
    XSync(display_.get(), False);
  }

  // The first window mapped from now on: when (on the clock of now()) and
  // which, or nothing within `timeoutSeconds`.
  std::optional<double> waitForMap(double timeoutSeconds) {
    const double deadline = now() + timeoutSeconds;
    Display* display = display_.get();
    for (;;) {
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && !event.xmap.override_redirect) {
          window_ = event.xmap.window;
          return now();
        }
      }
      const double left = deadline - now();
      if (left <= 0)
        return std::nullopt;
      pollfd wanted{ConnectionNumber(display), POLLIN, 0};
      poll(&wanted, 1, static_cast<int>(left * 1000) + 1);
    }
  }

  unsigned long window() const { return window_; }

 private:
  std::unique_ptr<Display, int (*)(Display*)> display_;
  unsigned long window_ = 0;
};

// Runs xdotool with `arguments` and waits for it.
bool xdotool(const std::vector<std::string>& arguments) {
  ChildProcess tool("/usr/bin/xdotool", arguments, std::filesystem::current_path(), {});
  return tool.waitForExit(10.0).has_value();
}

// A program started with its first window watched for.
struct Started {
  std::unique_ptr<ChildProcess> process;
  std::optional<double> firstWindowSeconds;
  unsigned long window = 0;
};

Started startWatched(const std::filesystem::path& program, const std::filesystem::path& folder,
                     const std::vector<std::string>& environment) {
  MapWatch watch;
  Started started;
  const double start = now();
  started.process =
      std::make_unique<ChildProcess>(program, std::vector<std::string>{}, folder, environment);
  if (const auto mapped = watch.waitForMap(30.0)) {
    started.firstWindowSeconds = *mapped - start;
    started.window = watch.window();
  }
  return started;
}

class PeerHome {
 public:
  std::vector<std::string> environment() const {
    return {"HOME=" + home_.path().string(), "XDG_CONFIG_HOME=" + home_.path().string(),
            "XDG_DATA_HOME=" + home_.path().string(), "ALSOFT_DRIVERS=null"};
  }
  const std::filesystem::path& path() const { return home_.path(); }

 private:
  testing_support::TempFolder home_;
};

Started startOurs(const PlayerFolder& folder) {
  return startWatched(folder.program(), folder.path(), {"SDL_AUDIODRIVER=dummy"});
}

Started startPeer(const std::filesystem::path& peer, const PeerHome& home) {
  return startWatched(peer, home.path(), home.environment());
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The whole program's processor time over kRaceSeconds, in cores.
double coresOver(const ChildProcess& process) {
  const double cpuStart = process.cpuSeconds();
  const double start = now();
  sleepFor(kRaceSeconds);
  return (process.cpuSeconds() - cpuStart) / (now() - start);
}

std::string windowText(unsigned long window) {
  return std::to_string(window);
}

// Our program from the main menu into a race on the first track in the
// first car: START GAME, then the race buttons of the choose-track and
// choose-car screens by Enter.
std::optional<double> ourRaceCores(const PlayerFolder& folder) {
  Started ours = startOurs(folder);
  if (!ours.firstWindowSeconds)
    return std::nullopt;
  sleepFor(kLogoSeconds);
  const std::string window = windowText(ours.window);
  if (!xdotool({"mousemove", "--window", window, "680", "290", "click", "1"}))
    return std::nullopt;
  sleepFor(2.0);
  xdotool({"key", "--window", window, "Return"});
  sleepFor(2.0);
  xdotool({"key", "--window", window, "Return"});
  // The race pictures load, then the lights run their three seconds.
  sleepFor(6.0);
  return coresOver(*ours.process);
}

// The peer from its main menu into a race: PLAY, the easiest level, five
// laps, the first track, all by Enter.
std::optional<double> peerRaceCores(const std::filesystem::path& peer) {
  PeerHome home;
  Started started = startPeer(peer, home);
  if (!started.firstWindowSeconds)
    return std::nullopt;
  sleepFor(3.0);
  const std::string window = windowText(started.window);
  for (int press = 0; press < 4; ++press) {
    if (!xdotool({"key", "--window", window, "Return"}))
      return std::nullopt;
    sleepFor(1.5);
  }
  // Its start lights.
  sleepFor(8.0);
  return coresOver(*started.process);
}

Row firstWindowRow(const std::filesystem::path& peer) {
  const std::string figure = "first window: ours / the peer's";
  PlayerFolder folder;
  std::vector<double> ours;
  std::vector<double> theirs;
  // Taken in turns, so a busy moment of the machine falls on both.
  for (int i = 0; i < kStarts; ++i) {
    const Started our = startOurs(folder);
    PeerHome home;
    const Started their = startPeer(peer, home);
    if (!our.firstWindowSeconds || !their.firstWindowSeconds)
      return Row{figure, "no window", "<= 1.00 x", Verdict::Missed,
                 "a program showed no window within 30 s"};
    ours.push_back(*our.firstWindowSeconds);
    theirs.push_back(*their.firstWindowSeconds);
  }
  const double ourMedian = median(ours);
  const double theirMedian = median(theirs);
  return atMost(figure, ourMedian / theirMedian, 1.0, "x", 2,
                "from the program's start to its first top-level window mapped, median of " +
                    std::to_string(kStarts) + " starts each, taken in turns: ours " +
                    fixed(ourMedian, 3) + " s, the peer's " + fixed(theirMedian, 3) + " s");
}

Row raceFrameRow(const std::filesystem::path& peer) {
  const std::string figure = "race frame's processor: ours / the peer's";
  PlayerFolder folder;
  const auto ours = ourRaceCores(folder);
  const auto theirs = peerRaceCores(peer);
  if (!ours || !theirs || *theirs <= 0.0)
    return Row{figure, "failed", "<= 0.25 x", Verdict::Missed, "a program did not get into a race"};
  const double ourMs = *ours / kOurFramesPerSecond * 1000.0;
  const double theirMs = *theirs / kPeerFramesPerSecond * 1000.0;
  return atMost(figure, ourMs / theirMs, 0.25, "x", 2,
                "every thread's processor time over " + fixed(kRaceSeconds, 0) +
                    " s of a race, the player on the grid: ours " + fixed(*ours, 2) + " cores at " +
                    fixed(kOurFramesPerSecond, 0) + " frames a second = " + fixed(ourMs, 2) +
                    " ms a frame (800 x 600), the peer's " + fixed(*theirs, 2) + " cores at " +
                    fixed(kPeerFramesPerSecond, 0) + " = " + fixed(theirMs, 2) +
                    " ms a frame (full screen, 1024 x 768)");
}

}  // namespace

std::optional<std::filesystem::path> findPeer() {
  for (const char* folder : {"/usr/games", "/usr/bin", "/usr/local/games", "/usr/local/bin"}) {
    const std::filesystem::path program = std::filesystem::path(folder) / "dustrac-game";
    if (std::filesystem::exists(program))
      return program;
  }
  return std::nullopt;
}

std::vector<Row> sideBySideRows(bool firstWindow, bool raceFrame) {
  std::vector<Row> rows;
  const char* display = std::getenv("DISPLAY");
  const bool haveDisplay = display != nullptr && *display != '\0';
  const auto peer = findPeer();
  const std::string missing = !haveDisplay ? "no display" : "the peer (dustracing2d) is missing";
  if (firstWindow) {
    rows.push_back(haveDisplay && peer
                       ? firstWindowRow(*peer)
                       : skipped("first window: ours / the peer's", "<= 1.00 x", missing));
  }
  if (raceFrame) {
    rows.push_back(haveDisplay && peer ? raceFrameRow(*peer)
                                       : skipped("race frame's processor: ours / the peer's",
                                                 "<= 0.25 x", missing));
  }
  return rows;
}

}  // namespace budgets
