// The screen machine: EnterScreen, FrameScreen and LeaveScreen hand each id to
// its screen object, or to the routines of a screen that is not one yet,
// which live in that screen's file. Leaving frees what entering created: the
// GUI page, and background sprites, which are marked dead and freed by the
// engine.
#include "app/form.h"

void TForm1::EnterScreen(TGameScreen id) {
  if (!NamesScreen(id))
    return;
  if (TScreen* screen = screens_[id].get()) {
    CurrentScreen = id;
    screen->Enter();
    return;
  }
  switch (id) {
    case gsRace:
      EnterRaceScreen();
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
    case gsRace:
      FrameRaceScreen();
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
    case gsRace:
      LeaveRaceScreen();
      break;
    case gsWatchReplay:
      LeaveWatchReplayScreen();
      break;
    default:
      break;
  }
}
