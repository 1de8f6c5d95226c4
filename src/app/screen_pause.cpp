// The pause over a running race: the race clock stands and the race stays
// drawn, frozen, behind the panel until Escape, F1 or P.
#include "app/form.h"
#include "app/menu_sprites.h"
#include "cars/player.h"
#include "platform/keys.h"

void TForm1::EnterPauseScreen() {
  ClearKeysReleased();
  CurrentScreen = gsPause;
  RaceTimer.SetEnabled(false);
  GameMenuBackground =
      new TGameMenuScreen(&OmegaSprite1, 187, 153, 2000, "scr_pause", "pause", 255, true);
  if (GameCursor != nullptr)
    GameCursor->Visible = true;
}

void TForm1::FramePauseScreen() {
  if (KeysReleased[vk::Escape] || KeysReleased[vk::F1] || KeysReleased[vk::KeyP]) {
    KeysReleased[vk::Escape] = false;
    KeysReleased[vk::F1] = false;
    KeysReleased[vk::KeyP] = false;
    PlaySoundAlways("check2");
    // Before the start signal and after the finish the clock stays stopped.
    if (Race.PlayerCar != nullptr && Race.PlayerCar->ControlsEnabled)
      RaceTimer.SetEnabled(true);
    LeaveScreen(gsPause);
    CurrentScreen = gsRace;
    return;
  }
  OmegaScreen1.Clear(0, 0, 0, 0);
  OmegaScreen1.BeginScene();
  OmegaSprite1.Draw();
  DrawGhost();
  if (GameCursor != nullptr) {
    GameCursor->Move();
    GameCursor->Draw();
  }
  DrawRaceTexts();
  OmegaScreen1.EndScene();
  OmegaScreen1.Present();
}

void TForm1::LeavePauseScreen() {
  MarkDead(GameMenuBackground);
  OmegaSprite1.Dead();
  if (GameCursor != nullptr)
    GameCursor->Visible = false;
}
