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
};

// True for the ids above.
bool NamesScreen(TGameScreen id);
