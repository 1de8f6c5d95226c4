#pragma once
// A whole race in a headless game, built by the race screen itself from a
// track file, and stepped either by the race screen's own frame routine or
// fast-forwarded: the same frame without the drawing, which is what costs
// the time in a headless game.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "app/form.h"
#include "app/screen_race.h"
#include "cars/autopilot.h"
#include "cars/enemy_car.h"
#include "cars/loop_track.h"
#include "cars/player.h"
#include "support/headless_game.h"

namespace car_testing {

struct RaceSetup {
  int track = 0;
  int car = 0;
  // Negative: the track's own figures.
  int laps = -1;
  int opponents = -1;
  // Race the test loop of this shape in the track's place.
  std::optional<LoopTrack> loop;
  // Draws the opponents' cars, among others.
  std::uint32_t seed = 12345;
  // Where the player's files are kept; empty: the game's folder.
  std::filesystem::path playerFolder = {};
  // The player's difficulty, which the race is set up at.
  TDifficulty difficulty = TDifficulty::Normal;
  // The rules the race is built under.
  TRaceRules rules = NewestRaceRules;
};

class HeadlessRace {
 public:
  static constexpr int kStartSignal = 250;
  static constexpr int kLightsOut = 300;

  explicit HeadlessRace(const RaceSetup& setup)
      : game_(testing_support::GameSetup{setup.seed, true, false, setup.playerFolder}) {
    game_.start();
    TForm1& form = game_.form();
    game_.openRace(setup.track, setup.car, [&](TTrackInfo& track) {
      if (setup.loop) {
        track.FileName = "Data\\cars_loop.prd";
        writeTrackFile(form.GamePath(track.FileName),
                       loopTrackRecords(*setup.loop, form.GameImageList));
      }
      if (setup.laps >= 0)
        track.Laps = setup.laps;
      if (setup.opponents >= 0)
        track.Opponents = setup.opponents;
      form.Difficulty = setup.difficulty;
      form.RaceRules = setup.rules;
    });
    // Every car gets round at an average of at least one and a half pixels a
    // frame, with two laps to spare.
    const double lap =
        form.Race.PathDistance[static_cast<std::size_t>(form.Race.WaypointCount)] * 10;
    frameLimit_ = kLightsOut + static_cast<int>((form.Race.RaceLaps + 2) * (lap + 2000) / 1.5);
  }

  TForm1& form() { return game_.form(); }
  testing_support::HeadlessGame& game() { return game_; }
  int frameLimit() const { return frameLimit_; }

  // One frame of the race screen as its frame routine runs it, without the
  // drawing: the sprites move, the cars are held until the start signal at
  // frame 250, the clock ticks once, and the waypoints follow the world.
  // The race screen's own frame routine without drawing, and one tick of the
  // race clock once the race is on.
  void fastFrame() {
    TForm1& f = form();
    const bool started = f.RaceScreen().StartFrame() >= kStartSignal;
    f.RaceScreen().SetFastForward(true);
    f.OmegaTimer1Timer();
    if (started || f.RaceScreen().StartFrame() > kStartSignal)
      f.RaceTimerTimer();
  }

  // The frame's steps with the sprite engine's pass given by `moveSprites`,
  // so a benchmark can time the sprites' steps part by part.
  template <class MoveSprites>
  void fastFrameWith(MoveSprites moveSprites) {
    TForm1& f = form();
    const int frame = f.RaceScreen().StartFrame();
    f.OmegaSprite1.Dead();
    if (f.RaceScreen().Autopilot())
      f.Race.GiveInput(f.RaceScreen().Autopilot()->Step());
    moveSprites();
    if (frame < kStartSignal) {
      for (int i = 0; i < f.Race.OpponentCount; ++i)
        opponent(i).Speed = 0;
    }
    if (frame == kStartSignal) {
      f.Race.PlayerCar->ControlsEnabled = true;
      for (int i = 0; i < f.Race.OpponentCount; ++i)
        opponent(i).Racing = true;
    }
    if (frame <= kLightsOut)
      f.RaceScreen().SetStartFrame(frame + 1);
    if (frame >= kStartSignal)
      f.RaceTimerTimer();
    f.Race.ShiftWaypointsWithWorld();
  }

  // Runs frames, the autopilot at the player's keys or not, until `done`
  // answers true or the frame limit is reached; `drawn` runs the race
  // screen's own frame routine instead. Answers the frames run.
  template <class Done>
  int run(bool autopilot, Done done, bool drawn = false) {
    if (autopilot) {
      pilot();
    } else {
      form().RaceScreen().Autopilot().reset();
    }
    int frames = 0;
    while (!done() && frames < frameLimit_) {
      if (drawn) {
        game_.frame();
      } else {
        fastFrame();
      }
      ++frames;
    }
    return frames;
  }

  // The autopilot at the player's keys from now on, as the developer
  // setting puts it there: the race screen's frame takes the car's input
  // from it.
  TAutopilot& pilot() {
    std::optional<TAutopilot>& pilot = form().RaceScreen().Autopilot();
    if (!pilot)
      pilot.emplace(form().Race);
    return *pilot;
  }

  TEnemyCar& opponent(int slot) {
    return *form().Race.OpponentCars[static_cast<std::size_t>(slot)];
  }

  int opponentsFinished() {
    int finished = 0;
    for (int i = 0; i < form().Race.OpponentCount; ++i) {
      if (!opponent(i).Racing && opponent(i).LapsDone > form().Race.RaceLaps)
        ++finished;
    }
    return finished;
  }

 private:
  testing_support::HeadlessGame game_;
  int frameLimit_ = 0;
};

}  // namespace car_testing
