// The question before quitting: "Yes" saves both files and ends the program.
#include "app/form.h"
#include "app/menu_sprites.h"
#include "platform/keys.h"

void TForm1::EnterExitGameScreen() {
  ClearKeysReleased();
  CurrentScreen = gsExitGame;
  BuildGuiPage();
  TOmegaButton* yes =
      AddMenuButton(0, OmegaImageList1, "b_yes", 868, 450, [this] { ExitGameYes(); });
  TOmegaButton* no = AddMenuButton(1, OmegaImageList1, "b_no", 988, 450, [this] {
    LeaveScreen(gsExitGame);
    PlaySound("check1");
    EnterScreen(gsMainMenu);
  });
  AddSlide(yes->Left, 468, 15);
  AddSlide(no->Left, 588, 15);
  SetMenuFocus({yes, no}, yes);
  MenuBackground =
      new TMenuScreen(&OmegaSprite1, 758, 265, 500, "scr_ExitTheGame", "exitthegame", 255, true);
  AddSlide(MenuBackground->X, 358, 15);
  ScreenFrameCount = 0;
  PlaySoundAlways("up");
}

void TForm1::ExitGameYes() {
  SaveSettingsFile();
  SaveBestTimesFile();
  Close();
}

void TForm1::FrameExitGameScreen() {
  if (KeysReleased[vk::Escape]) {
    KeysReleased[vk::Escape] = false;
    PlaySound("check2");
    SwitchScreen(gsExitGame, gsMainMenu);
    return;
  }
  // Enter presses the focus, which opens on "Yes".
  if (FocusActivateKeys())
    return;
  FocusArrowKeys(true, true);
  // This screen counts its frames: the slide stops after 26 frames, a little
  // short of its targets.
  if (ScreenFrameCount >= 0 && ScreenFrameCount <= 25)
    SlideStep();
  ++ScreenFrameCount;
  BeginMenuFrame();
  OmegaSprite1.Draw();
  if (MenuBackground != nullptr)
    MenuBackground->Draw();
  OmegaGUI1.Draw();
  OmegaSprite1.Move();
  DrawMenuLightsAgain();
  DrawRunningString();
  EndMenuFrame();
}

void TForm1::LeaveExitGameScreen() {
  FreeGuiPage();
  MarkDead(MenuBackground);
  OmegaSprite1.Dead();
}
