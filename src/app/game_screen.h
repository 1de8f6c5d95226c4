#pragma once
// The screen identifiers. The type is 8 bits wide: values other than these
// name no screen, and the screen machine ignores them.
#include <cstdint>

enum TGameScreen : std::uint8_t {
  gsExitRace = 0,
  gsEnterName = 1,
  gsLogo = 3,
  gsMainMenu = 4,
  gsHelp = 6,
  gsOptions = 7,
  gsExitGame = 10,
  gsRace = 12,
  gsChooseTrack = 14,
  gsChooseCar = 15,
  gsRaceOver = 16,
  gsChangePlayer = 20,
  gsNewPlayer = 21,
  gsDeletePlayer = 22,
  gsPause = 23,
  gsWatchReplay = 24,
  gsControls = 25,
};

// True for the ids above.
bool NamesScreen(TGameScreen id);

// A screen of the game: the logo, a menu, the race, a question over the race.
// Each screen is an object in its own file that owns its own state and is
// handed, when it is made, the few services it uses (app/screen_context.h).
// The form runs the current one: Enter as it comes, Frame once a frame (90 a
// second) while it is current, Leave as it goes. A screen says which screen
// comes next through the screen flow it was handed.
class TScreen {
 public:
  virtual ~TScreen() = default;
  // The screen comes: it builds what it shows. The form has already made it
  // the current screen.
  virtual void Enter() = 0;
  // One frame: the screen reads the keys let go, draws, and may change screen.
  virtual void Frame() = 0;
  // The screen goes: it frees what it built.
  virtual void Leave() = 0;
  // A key went down or came up, after the form's key tables took it. Most
  // screens read the tables in their frame instead; the pointer reaches the
  // controls of the page a screen built through the GUI.
  virtual void KeyDown(std::uint16_t /*key*/) {}
  virtual void KeyUp(std::uint16_t /*key*/) {}
};
