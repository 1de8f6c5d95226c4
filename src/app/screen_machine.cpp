// The screen machine: EnterScreen, FrameScreen and LeaveScreen hand each id to
// its screen object, or to the routines of a screen that is not one yet,
// which live in that screen's file. Leaving frees what entering created: the
// GUI page, and background sprites, which are marked dead and freed by the
// engine.
#include "app/form.h"
#include "race/replay_store.h"

void TForm1::EnterScreen(TGameScreen id) {
  if (!NamesScreen(id))
    return;
  if (TScreen* screen = screens_[id].get()) {
    CurrentScreen = id;
    screen->Enter();
    return;
  }
  switch (id) {
    case gsOptions:
      EnterOptionsScreen();
      break;
    case gsChooseTrack:
      EnterChooseTrackScreen();
      break;
    case gsChooseCar:
      EnterChooseCarScreen();
      break;
    case gsRace:
      EnterRaceScreen();
      break;
    case gsRaceOver: {
      // The race-over screen keeps the race's replays as it opens; a new
      // best race of the track then goes to the score server to be verified.
      const std::filesystem::path best = PlayerPath(bestReplayName(CurrentTrack));
      const std::optional<std::uint32_t> before = storedBestRaceTime(best);
      EnterRaceOverScreen();
      const std::optional<std::uint32_t> after = storedBestRaceTime(best);
      if (after && after != before)
        SendBestReplay(best);
      break;
    }
    case gsEnterName:
      EnterEnterNameScreen();
      break;
    case gsChangePlayer:
      EnterChangePlayerScreen();
      break;
    case gsNewPlayer:
      EnterNewPlayerScreen();
      break;
    case gsDeletePlayer:
      EnterDeletePlayerScreen();
      break;
    case gsWatchReplay:
      EnterWatchReplayScreen();
      break;
    default:
      break;
  }
}

void TForm1::ReturnToScreen(TGameScreen id) {
  if (NamesScreen(id))
    CurrentScreen = id;
}

void TForm1::FrameScreen(TGameScreen id) {
  if (!NamesScreen(id))
    return;
  if (TScreen* screen = screens_[id].get()) {
    screen->Frame();
    return;
  }
  switch (id) {
    case gsOptions:
      FrameOptionsScreen();
      break;
    case gsChooseTrack:
      FrameChooseTrackScreen();
      break;
    case gsChooseCar:
      FrameChooseCarScreen();
      break;
    case gsRace:
      FrameRaceScreen();
      break;
    case gsRaceOver:
      FrameRaceOverScreen();
      break;
    case gsEnterName:
      FrameEnterNameScreen();
      break;
    case gsChangePlayer:
      FrameChangePlayerScreen();
      break;
    case gsNewPlayer:
      FrameNewPlayerScreen();
      break;
    case gsDeletePlayer:
      FrameDeletePlayerScreen();
      break;
    case gsWatchReplay:
      FrameWatchReplayScreen();
      break;
    default:
      break;
  }
}

void TForm1::LeaveScreen(TGameScreen id) {
  if (!NamesScreen(id))
    return;
  // The slides point into the page and the backgrounds about to be freed.
  slides_.clear();
  if (TScreen* screen = screens_[id].get()) {
    screen->Leave();
    return;
  }
  switch (id) {
    case gsOptions:
      LeaveOptionsScreen();
      break;
    case gsChooseTrack:
      LeaveChooseTrackScreen();
      break;
    case gsChooseCar:
      LeaveChooseCarScreen();
      break;
    case gsRace:
      LeaveRaceScreen();
      break;
    case gsRaceOver:
      LeaveRaceOverScreen();
      break;
    case gsEnterName:
      LeaveEnterNameScreen();
      break;
    case gsChangePlayer:
      LeaveChangePlayerScreen();
      break;
    case gsNewPlayer:
      LeaveNewPlayerScreen();
      break;
    case gsDeletePlayer:
      LeaveDeletePlayerScreen();
      break;
    case gsWatchReplay:
      LeaveWatchReplayScreen();
      break;
    default:
      break;
  }
}
