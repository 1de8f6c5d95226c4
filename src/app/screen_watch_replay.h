#pragma once
// Watching a replay: the race runs again in the game's own race world, fed
// the replay's keys and clock instead of the keyboard and the race timer,
// and drawn as the race screen draws a race. P or Space pauses, + and - (or
// Right and Left) change the speed from a quarter to four times the race's
// pace, "." steps one race frame and stays paused, Escape goes back.
//
// A watched race is only shown: no points, no best times, nothing sent to
// the score server and no replay kept. The screen keeps that by never going
// on to the race's results as a race of its own: back from the race just run
// it runs the rest of the replay unseen and the results open again as they
// were.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "app/race_screen_context.h"
#include "race/replay_file.h"
#include "race/replay_playback.h"
#include "world/replay_run.h"

class TWatchReplayScreen final : public TScreen {
 public:
  explicit TWatchReplayScreen(TRaceScreenContext context) : context_(context) {}

  // Checks a replay by running it once unseen and opens the screen on it,
  // or tells the player why it cannot be watched. `from` is the screen it
  // leaves and Escape goes back to: the race's results (the race below them
  // goes too) or the choice of track (the menus' decorations go too).
  void Watch(std::span<const std::uint8_t> bytes, TGameScreen from);
  // The same for a replay file of the player's.
  void WatchFile(const std::filesystem::path& file, TGameScreen from);

  void Enter() override;
  void Frame() override;
  void Leave() override;

  // The speed and pause of the replay being watched; none between replays.
  const TPlayback* Playback() const { return watching_ ? &watching_->Playback : nullptr; }

 private:
  struct TWatching {
    TWatching(TReplay replay, TGameScreen from)
        : Replay(std::move(replay)), Feed(Replay), From(from) {}
    TReplay Replay;
    TReplayFeed Feed;
    TPlayback Playback;
    TGameScreen From;
  };

  void goBack();
  void drawWatchTexts();

  TRaceScreenContext context_;
  std::unique_ptr<TWatching> watching_;
};
