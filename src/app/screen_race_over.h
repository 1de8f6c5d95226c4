#pragma once
// The results over the frozen race: place, time, points and score appear row
// by row, the points run into the score, and a reached target unlocks more.
// "Next" keeps the progress and asks whether to send the score. A score goes
// in the background: the screen keeps drawing, says it is sending, and goes
// on to the choice of track when the server's answer comes. R watches the
// race just run; back from watching, the results open again as they were,
// their points already counted and the race already kept.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "app/screen_context.h"
#include "online/score_sending.h"
#include "players/unlocking.h"
#include "race/track_catalogue.h"

class TMenuScreen;
class TRaceWorld;

// What the results do with the race just run, over the game's state that
// the form keeps: the player's progress and files, the replays, the music
// and the score server.
class TRaceResults {
 public:
  // The live progress of the current player, and back.
  virtual TProgress LiveProgress() const = 0;
  virtual void SetLiveProgress(const TProgress& progress) = 0;
  // The live progress goes into the profile, the settings file is written,
  // and the best times file too when `newBest`.
  virtual void KeepProgress(bool newBest) = 0;
  // The race just run goes to the player's replays.
  virtual void KeepRaceReplays() = 0;
  // The best race of the current track as the player's folder keeps it, and
  // its time (none without one).
  virtual std::filesystem::path BestRaceFile() const = 0;
  // Sends a new best race to the score server to be verified.
  virtual void SendBestRace(const std::filesystem::path& file) = 0;
  // The race's music makes way for the results' music.
  virtual void PlayResultsMusic() = 0;
  // The current profile's score goes to the score server in the background.
  virtual void SendScore() = 0;
  virtual TScoreSendState ScoreState() const = 0;
  // The score's answer once it has come (then Idle again).
  virtual TScoreSendState TakeScoreAnswer() = 0;
  // The results and the race make way for the choice of track, with the
  // menus' music and decorations.
  virtual void GoOnToTrackChoice() = 0;
  // Watches the race just run (or says why it cannot be watched).
  virtual void WatchLastRace() = 0;
  // A note over the screen, in the game's message panel.
  virtual void ShowNote(const std::string& text) = 0;

 protected:
  ~TRaceResults() = default;
};

// What the results screen uses.
struct TRaceOverContext {
  TMenuContext Menu;
  const TOmegaImageList& RacePictures;
  TMenuFonts Fonts;
  TRaceBelow& RaceBelow;
  const TRaceWorld& Race;
  TTrackTable& Tracks;
  const std::int32_t& CurrentTrack;
  // The score shown on the fourth row.
  const std::int32_t& Score;
  const TTargetIncrements& TargetIncrements;
  TRaceResults& Results;
};

class TRaceOverScreen final : public TScreen {
 public:
  explicit TRaceOverScreen(TRaceOverContext context) : context_(std::move(context)) {}

  void Enter() override;
  void Frame() override;
  void Leave() override;

  // The buttons' entries on the page.
  static constexpr int Next = 0;
  static constexpr int No = 1;
  static constexpr int Yes = 2;

  // "Next": a new best time is kept, the progress saved, and the question
  // whether to send the score comes.
  void GoOnFromResults();
  // The answer to that question.
  void AnswerSendQuestion(bool send);

  // The rows shown so far (0 to 4), and the screen's frames since it came.
  int ResultStage() const { return resultStage_; }
  int Frames() const { return frames_; }
  const TRaceReward& Reward() const { return reward_; }

 private:
  void drawResultRows();

  TRaceOverContext context_;
  std::array<TOmegaButton*, 3> buttons_{};
  // The panel (the sprite engine owns it), alive from Enter to Leave.
  TMenuScreen* panel_ = nullptr;
  int resultStage_ = 0;
  TRaceReward reward_;
  int frames_ = 0;
  // The count-up's own counter (players/unlocking.h).
  std::int32_t counter_ = 0;
  // Watching the race from here: the screen comes back as it was, "Next"
  // or the question shown as they were.
  bool returning_ = false;
  bool nextShown_ = false;
  bool questionUp_ = false;
};
