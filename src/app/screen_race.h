#pragma once
// The race screen: the start lights hold the cars for 250 frames, the race
// clock counts hundredths from the start signal, and 150 frames after the
// player's finish the results open over the frozen race. The race itself
// lives in the race world (world/race_world.h); this is the screen around
// it: the lights and their sounds, the clock's timer, the ghost, the keys
// that pause or leave the race. It is also the race below the screens over
// it (the pause, the question whether to leave).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/race_ghosts.h"
#include "app/race_screen_context.h"
#include "cars/autopilot.h"
#include "world/ghost.h"

// A view of a race split between players, in the frame's coordinates.
struct TViewRect {
  int X = 0;
  int Y = 0;
  int W = 0;
  int H = 0;
  bool operator==(const TViewRect&) const = default;
};
// The views of a race of `players` players, by seat: the whole screen for
// one; two side by side, or one above the other when `stacked`; three or four
// in quarters (the fourth quarter stays dark for three). Thin borders lie
// between them.
std::vector<TViewRect> splitViewRects(int players, bool stacked);

class TRaceScreen final : public TScreen, public TRaceBelow {
 public:
  explicit TRaceScreen(TRaceScreenContext context) : context_(context) {}

  // The race button of the choice of car: the menus make way for the race
  // pictures and the race. No race after all (its pictures or its track
  // cannot be read): the menus come back as they were, the choice of track
  // opens, and the fault goes on as a std::runtime_error for the message box.
  void Start(TGameScreen from);

  void Enter() override;
  void Frame() override;
  void Leave() override;

  // TRaceBelow.
  void HoldRaceClock() override;
  void ResumeRaceClock() override;
  void ShowRacePointer(bool shown) override;
  void DrawRaceBelow(bool ghost, const std::function<void()>& over) override;
  void AbandonRace(TGameScreen from) override;
  std::int32_t& SharedFrameCount() override { return finishDelay_; }

  // The frames of the start sequence counted so far: 0 as the race opens,
  // 250 at the start signal, 301 once the lights are out, where it stays.
  int StartFrame() const { return startFrame_; }
  void SetStartFrame(int frame) { startFrame_ = frame; }
  // The delay to the results starts again: a test or a measurement that
  // races the field on to its last car holds the results back this way.
  void HoldResults() { finishDelay_ = 0; }
  // Race frames step the world without drawing it: for headless races run
  // as fast as the machine goes, and for measuring them.
  void SetFastForward(bool on) { fastForward_ = on; }
  // The autopilot at the player's keys, from the race's set-up to its end,
  // when the game runs with it (a developer setting) or a test puts it there.
  std::optional<TAutopilot>& Autopilot() { return autopilot_; }
  // The autopilots at the other players' keys, by seat from the second.
  std::vector<TAutopilot>& OtherAutopilots() { return otherAutopilots_; }
  // The ghost of the race being driven: the track's best lap, when its best
  // replay runs again to a lap; drawn while the ghost setting is on. G in a
  // race switches it. Its note shows for three seconds after either.
  const std::optional<TGhostFollower>& Ghost() const { return ghosts_.LapGhost(); }
  int GhostNoteFrames() const { return ghostNoteFrames_; }
  // Every ghost of the race, the chosen rival's and the split times too.
  const TRaceGhosts& Ghosts() const { return ghosts_; }

 private:
  void setUpRace();
  [[noreturn]] void backToTrackChoice(const std::string& fault);
  void drawGhost();
  void takeRaceKeys();
  // Friends race: each player's view of the race, its lines and name.
  bool split() const;
  void drawSplitViews();
  // The race is over for the players: every player's car is in.
  bool everyPlayerIn() const;

  TRaceScreenContext context_;
  TRaceGhosts ghosts_;
  std::optional<TAutopilot> autopilot_;
  // The autopilots of the other players' cars, by seat from the second.
  std::vector<TAutopilot> otherAutopilots_;
  int ghostNoteFrames_ = 0;
  int startFrame_ = 0;
  // Frames since the player's finish; the question whether to leave slides
  // by it too (TRaceBelow::SharedFrameCount).
  std::int32_t finishDelay_ = 0;
  bool fastForward_ = false;
};
