#pragma once
// A race for the budgets: a track of the catalogue, built by the race screen
// itself in a headless game or in a real window, and stepped by the race
// screen's own frame routine, drawn or fast-forwarded, while the autopilot
// drives the player's car with the keys.
#include <filesystem>
#include <optional>
#include <string>

#include "cars/autopilot.h"
#include "support/headless_game.h"

namespace budgets {

// A catalogue track whose file is among the built tracks.
struct TrackChoice {
  int slot = 0;
  std::string fileName;
  // One lap along the waypoints, in pixels.
  double lapPixels = 0.0;
  // The most opponents its grid takes; -1 when it cannot be raced at all.
  int mostOpponents = -1;
};

// The built catalogue track with the longest lap among those whose grid
// takes `opponents` opponents, or none when no such track file is built.
std::optional<TrackChoice> longestTrack(int opponents);
// The catalogue track in `slot`, when its file is built.
std::optional<TrackChoice> catalogueTrack(int slot);

struct RaceChoice {
  int track = 0;
  // Negative: the track's own figures.
  int laps = -1;
  int opponents = -1;
  bool windowed = false;
  // Keep the results screen from opening over the race while cars are still
  // out, so the race can be followed to its last finisher.
  bool untilLastCar = false;
  // Friends racing on one machine, each player's car at an autopilot of its
  // own and the screen split into a view per player.
  int players = 1;
};

class RaceSession {
 public:
  static constexpr int kStartSignal = 250;
  static constexpr int kLightsOut = 300;

  explicit RaceSession(const RaceChoice& choice);

  TForm1& form() { return game_.form(); }

  // One frame: the waiting events, the race screen's frame routine (drawn or
  // not, the autopilot choosing the car's input in it) and, once the start
  // signal has gone, one tick of the race clock. Answers the seconds the game
  // spent.
  double frame(bool drawn);
  void frames(int count, bool drawn);

  // Every car, the player's included, has crossed the line for the last time.
  bool everyCarIn() { return form().Race.NextPlace == form().Race.OpponentCount + 2; }

 private:
  bool untilLastCar_ = false;
  testing_support::HeadlessGame game_;
};

}  // namespace budgets
