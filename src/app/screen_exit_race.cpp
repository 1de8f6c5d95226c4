// The question over a running race whether to leave it. The panel slides in
// from the left; the race stands still behind it.
#include "app/form.h"
#include "app/menu_sprites.h"
#include "cars/player.h"
#include "platform/keys.h"

void TForm1::EnterExitRaceScreen() {
  ClearKeysReleased();
  CurrentScreen = gsExitRace;
  RaceTimer.SetEnabled(false);
  BuildGuiPage();
  TOmegaButton* no =
      AddMenuButton(0, GameImageList, "b_no1", -382, 340, [this] { ContinueRace(true); });
  TOmegaButton* yes =
      AddMenuButton(1, GameImageList, "b_yes1", -493, 340, [this] { AbandonRace(); });
  // "Yes" lies left of "No", and Enter has always answered yes.
  SetMenuFocus({yes, no}, yes);
  GameMenuBackground = new TGameMenuScreen(&OmegaSprite1, -613, 153, 2000, "scr_exitgame",
                                           "menuexitgame", 255, true);
  AuxFrameCount = 0;
  if (GameCursor != nullptr)
    GameCursor->Visible = true;
}

void TForm1::ContinueRace(bool fromButton) {
  LeaveScreen(gsExitRace);
  PlaySound(fromButton ? "check1" : "check2");
  CurrentScreen = gsRace;
  if (Race.PlayerCar != nullptr && Race.PlayerCar->ControlsEnabled)
    RaceTimer.SetEnabled(true);
  if (GameCursor != nullptr)
    GameCursor->Visible = false;
}

void TForm1::AbandonRace() {
  if (MusicOn) {
    Sound3D.StopModule("gamemusic");
    Sound3D.PlayModule("menumusic");
  }
  LeaveScreen(gsExitRace);
  LeaveScreen(gsRace);
  EnterScreen(gsMainMenu);
  CreateMenuDecorations();
}

void TForm1::FrameExitRaceScreen() {
  if (KeysReleased[vk::Escape]) {
    KeysReleased[vk::Escape] = false;
    ContinueRace(false);
    return;
  }
  if (FocusActivateKeys())
    return;
  FocusArrowKeys(true, true);
  // The one slide to the right: 20 frames of 40 pixels.
  if (AuxFrameCount >= 0 && AuxFrameCount <= 19) {
    for (int i = 0; i < 2; ++i) {
      if (TOmegaButton* button = MenuButtons[static_cast<std::size_t>(i)])
        button->Left += 40;
    }
    if (GameMenuBackground != nullptr)
      GameMenuBackground->X += 40;
    ++AuxFrameCount;
  }
  OmegaScreen1.Clear(0, 0, 0, 0);
  OmegaScreen1.BeginScene();
  OmegaSprite1.Draw();
  OmegaGUI1.Draw();
  if (GameCursor != nullptr) {
    GameCursor->Move();
    GameCursor->Draw();
  }
  DrawRaceTexts();
  OmegaScreen1.EndScene();
  OmegaScreen1.Present();
}

void TForm1::LeaveExitRaceScreen() {
  MarkDead(GameMenuBackground);
  OmegaSprite1.Dead();
  FreeGuiPage();
}
