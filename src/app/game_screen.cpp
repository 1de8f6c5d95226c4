/*
 * Checks whether a TGameScreen value is a declared screen id: each listed id returns true, and any
 * other 8-bit value falls through to false.
 */
#include "app/game_screen.h"

bool NamesScreen(TGameScreen id) {
  switch (id) {
    case gsExitRace:
    case gsEnterName:
    case gsLogo:
    case gsMainMenu:
    case gsHelp:
    case gsOptions:
    case gsExitGame:
    case gsRace:
    case gsChooseTrack:
    case gsChooseCar:
    case gsRaceOver:
    case gsChangePlayer:
    case gsNewPlayer:
    case gsDeletePlayer:
    case gsPause:
    case gsWatchReplay:
    case gsControls:
      return true;
  }
  return false;
}
