#pragma once
// Choosing the track: page through all twelve, see the chosen one's picture
// and facts, and go on with an unlocked one. R watches the track's best race
// when the player's folder keeps one. Above the panel: the track's world
// record once the score server has answered, and the ghost to race (the
// player's best, the world record, the time just above the player's, or
// none), which G, the pointer or Enter on its cell steps through.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/screen_context.h"
#include "online/track_board.h"
#include "race/track_catalogue.h"

class TMenuScreen;

// The world's board of a track and the ghost chosen, as the choice of track
// shows them. Everything it fetches comes in the background: nothing here
// waits on the network.
class TTrackBoards {
 public:
  // Starts fetching the board of catalogue track `track` (from 0).
  virtual void AskBoard(std::int32_t track) = 0;
  // The track's first time, once its board came; none before, without a
  // server, and on an empty board.
  virtual std::optional<TBoardTime> Record(std::int32_t track) const = 0;
  // Once a frame: the chosen ghost of the track is fetched when its board
  // has come, and a refused one's message is shown.
  virtual void FollowGhostChoice(std::int32_t track) = 0;
  // The chosen ghost in a few words ("Pilot 0:49:74", "downloading").
  virtual std::string GhostNote(std::int32_t track) const = 0;

 protected:
  ~TTrackBoards() = default;
};

// What the choice of track uses: a menu's context, the fonts of the facts,
// the catalogue and the chosen track, and the best races kept.
struct TChooseTrackContext {
  TMenuContext Menu;
  TMenuFonts Fonts;
  const TTrackTable& Tracks;
  std::int32_t& CurrentTrack;
  const std::int32_t& LastTrack;
  // Whether the player's folder keeps a best race of that track.
  std::function<bool(std::int32_t)> BestRaceKept;
  // Watches the best race of CurrentTrack, or says why it cannot be watched.
  std::function<void()> WatchBestRace;
  TTrackBoards& Boards;
  TGhostChoice& GhostChoice;
};

class TChooseTrackScreen final : public TScreen {
 public:
  explicit TChooseTrackScreen(TChooseTrackContext context) : context_(std::move(context)) {}

  void Enter() override;
  void Frame() override;
  void Leave() override;

  void NextTrack();
  const TMenuScreen* Panel() const { return panel_; }
  void PreviousTrack();
  // The chosen track's best race can be watched from here.
  bool BestRaceHere() const { return bestRaceHere_; }
  // The frames drawn since the screen came: the slide-in takes the first 26.
  int Frames() const { return frames_; }
  const TMenuScreen* TrackPicture() const { return trackPicture_; }
  // The ghost's cell: pressed, it steps to the next choice.
  const TOmegaButton* GhostButton() const { return ghostButton_; }
  void NextGhost();

 private:
  // The chosen track's picture, its race button and its best race.
  void refresh();
  // The name, best time, length, laps and opponents of the chosen track.
  void showFacts();
  // The world record and the ghost's row, above the panel.
  void showBoard();

  TChooseTrackContext context_;
  std::array<TOmegaButton*, 4> buttons_{};
  TOmegaButton* ghostButton_ = nullptr;
  // The panel and the track's picture (the sprite engine owns them), alive
  // from Enter to Leave.
  TMenuScreen* panel_ = nullptr;
  TMenuScreen* trackPicture_ = nullptr;
  bool bestRaceHere_ = false;
  int frames_ = 0;
};
