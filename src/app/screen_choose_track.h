#pragma once
// Choosing the track: page through all twelve, see the chosen one's picture
// and facts, and go on with an unlocked one. R watches the track's best race
// when the player's folder keeps one.
#include <array>
#include <cstdint>
#include <functional>

#include "app/screen_context.h"
#include "race/track_catalogue.h"

class TMenuScreen;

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

 private:
  // The chosen track's picture, its race button and its best race.
  void refresh();
  // The name, best time, length, laps and opponents of the chosen track.
  void showFacts();

  TChooseTrackContext context_;
  std::array<TOmegaButton*, 4> buttons_{};
  // The panel and the track's picture (the sprite engine owns them), alive
  // from Enter to Leave.
  TMenuScreen* panel_ = nullptr;
  TMenuScreen* trackPicture_ = nullptr;
  bool bestRaceHere_ = false;
  int frames_ = 0;
};
