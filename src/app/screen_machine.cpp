// The screen machine: EnterScreen, FrameScreen and LeaveScreen hand each id to
// its screen object. Leaving frees what entering created: the GUI page, and
// background sprites, which are marked dead and freed by the engine.
#include "app/form.h"
#include "app/screen_race.h"
#include "app/screen_watch_replay.h"

void TForm1::EnterScreen(TGameScreen id) {
  if (!NamesScreen(id))
    return;
  if (TScreen* screen = screens_[id].get()) {
    CurrentScreen = id;
    screen->Enter();
  }
}

void TForm1::ReturnToScreen(TGameScreen id) {
  if (NamesScreen(id))
    CurrentScreen = id;
}

void TForm1::FrameScreen(TGameScreen id) {
  if (!NamesScreen(id))
    return;
  if (TScreen* screen = screens_[id].get())
    screen->Frame();
}

void TForm1::LeaveScreen(TGameScreen id) {
  if (!NamesScreen(id))
    return;
  // The slides point into the page and the backgrounds about to be freed.
  slides_.clear();
  if (TScreen* screen = screens_[id].get())
    screen->Leave();
}

TRaceScreen& TForm1::RaceScreen() const {
  return ScreenObject<TRaceScreen>(gsRace);
}

TWatchReplayScreen& TForm1::WatchScreen() const {
  return ScreenObject<TWatchReplayScreen>(gsWatchReplay);
}
