#pragma once
// What the race screen and the watching of a replay are handed: the game
// around a race (TRaceHost), the keys as the race reads them (TRaceKeys),
// and the drawing both share over the race's sprites.
#include <memory>
#include <optional>
#include <string>

#include "app/controls.h"
#include "app/screen_context.h"
#include "online/track_board.h"
#include "platform/screen_size.h"
#include "race/car_input.h"
#include "world/ghost.h"
#include "world/race_session.h"
#include "world/rival_race.h"

class TOmegaScreen;
class TPlayer;
class TOmegaTimer;
class TRaceWorld;
class TReplayRunner;
class TTimer;

// The keys as the race reads them, through the one mapping from keys and
// pad buttons to actions (app/controls.h): the car's input for the frame,
// and the race's own keys.
class TRaceKeys {
 public:
  // The input of the car of the player in `seat` (0 the first) for this
  // frame, through that player's bindings.
  virtual TCarInput CarInput(int seat) = 0;
  // That car acted on `given` and left `left` for the next frame: the
  // releases it acted on are taken from the keys.
  virtual void TakeActedOn(int seat, const TCarInput& given, const TCarInput& left) = 0;
  // Whether the key of `action` was let go; the release is taken.
  virtual bool TakeRaceAction(TRaceAction action) = 0;

 protected:
  ~TRaceKeys() = default;
};

// The game around a race: what the form owns and a race needs.
class TRaceHost {
 public:
  // The race the player chose on the menus (track, car, the cars unlocked,
  // the player's difficulty), as the one way of starting a race sets it up.
  virtual TRaceSetup ChosenRace() = 0;
  // The race a replay recorded, its track among the game's files.
  virtual TRaceSetup ReplaySetup(const TReplay& replay) = 0;
  // The ghost of the chosen track's best lap: none when the track has no
  // best replay, or it cannot be read or run again to a lap.
  virtual std::optional<TGhostLap> BestLapGhost() = 0;
  // The ghost chosen on the choice of track.
  virtual TGhostChoice ChosenGhost() const = 0;
  // The chosen board time's race, once it has come and run to its time:
  // none before, and none for the other choices.
  virtual std::shared_ptr<const TRivalRace> RivalGhost() = 0;
  // The player's own best race of the chosen track, for the split times
  // against it: none when there is none or it does not run again.
  virtual std::optional<TRivalRace> YourBestRace() = 0;
  // Whether the autopilot drives the player's car in every race (a
  // developer setting).
  virtual bool AutopilotDrives() const = 0;
  // Whether the ghost is shown, and switching it (the setting is written).
  virtual bool GhostShown() const = 0;
  virtual void SwitchGhost() = 0;
  // Whether two players' views lie one above the other rather than side by
  // side (a setting).
  virtual bool SplitStacked() const = 0;
  // The race's music, or the menus' again, when music is on.
  virtual void PlayRaceMusic() = 0;
  virtual void PlayMenuMusic() = 0;
  // The menus' lights, planets and greeting line go before a race.
  virtual void FreeMenuDecorations() = 0;
  // The race pictures, loaded before the first race or replay (a loading
  // picture shows meanwhile). Throws std::exception when they cannot be read.
  virtual void LoadRacePictures() = 0;
  // The re-runs of replays, made when first needed. Throws
  // std::runtime_error when the race pictures cannot be read.
  virtual const TReplayRunner& ReplayRunner() = 0;
  // The game's pointer: hidden over a race, shown over a screen above it;
  // drawn where it stands.
  virtual void ShowPointer(bool shown) = 0;
  virtual void DrawPointer() = 0;
  // A fault the player is told of in the message panel.
  virtual void ShowError(const std::string& text) = 0;

 protected:
  ~TRaceHost() = default;
};

// What both race screens draw and run with.
struct TRaceScreenContext {
  TScreenFlow& Flow;
  TMenuKit& Menu;
  TMenuKeys& Keys;
  TRaceKeys& RaceKeys;
  TSounds& Sounds;
  TRaceHost& Host;
  TRaceWorld& Race;
  TOmegaScreen& Screen;
  TOmegaSprite& Sprites;
  const TOmegaImageList& RacePictures;
  // Text: the race's lines (Arial Black 8, black); Small: the notes over
  // the race (Arial Black 10).
  TMenuFonts Fonts;
  // The race clock: a timer of its own, a tick each hundredth.
  TTimer& Clock;
  // The frames' timer: the clock starts when the start signal's frame was
  // due, so that it never runs behind the frames.
  const TOmegaTimer& Frames;
};

// The start lights of race frame `frame`: the housing from frame 1, red
// from 51, yellow from 151, and from the start signal all four fading out
// with the start arrows; centred over a view `viewWidth` wide.
void drawStartLights(const TOmegaImageList& racePictures, int frame, int viewWidth = ScreenWidth);
// The lap, place, time and best-lap lines of the player's car.
void drawRaceTexts(TOmegaFont& font, const TRaceWorld& race);
// The same lines of one player's car when friends race, in the lower right
// corner of that player's view, `width` by `height`, white on a dark plate;
// the place counts every car of the field.
void drawViewTexts(TOmegaScreen& screen, TOmegaFont& font, const TRaceWorld& race,
                   const TPlayer& player, int width, int height);
// A note in the race's lines: white on a black shadow.
void drawShadowedText(TOmegaFont& font, const std::string& text, int x, int y);
