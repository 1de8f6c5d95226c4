// The screen machine: EnterScreen, FrameScreen and LeaveScreen hand each id to
// its screen's routines. Leaving frees what entering created: the GUI page,
// and background sprites, which are marked dead and freed by the engine.
#include "app/form.h"
#include "app/menu_sprites.h"

void TForm1::EnterScreen(TGameScreen id) {
  if (!NamesScreen(id)) return;
  switch (id) {
    case gsLogo:
      EnterLogoScreen();
      break;
    case gsMainMenu:
      EnterMainMenuScreen();
      break;
    case gsHelp:
      EnterHelpScreen();
      break;
    case gsOptions:
      EnterOptionsScreen();
      break;
    case gsExitGame:
      EnterExitGameScreen();
      break;
    case gsChooseTrack:
      EnterChooseTrackScreen();
      break;
    case gsChooseCar:
      EnterChooseCarScreen();
      break;
    default:
      EnterUnbuiltScreen(id);
      break;
  }
}

void TForm1::FrameScreen(TGameScreen id) {
  if (!NamesScreen(id)) return;
  switch (id) {
    case gsLogo:
      FrameLogoScreen();
      break;
    case gsMainMenu:
      FrameMainMenuScreen();
      break;
    case gsHelp:
      FrameHelpScreen();
      break;
    case gsOptions:
      FrameOptionsScreen();
      break;
    case gsExitGame:
      FrameExitGameScreen();
      break;
    case gsChooseTrack:
      FrameChooseTrackScreen();
      break;
    case gsChooseCar:
      FrameChooseCarScreen();
      break;
    default:
      FrameUnbuiltScreen();
      break;
  }
}

void TForm1::LeaveScreen(TGameScreen id) {
  if (!NamesScreen(id)) return;
  // The slides point into the page and the backgrounds about to be freed.
  slides_.clear();
  switch (id) {
    case gsExitRace:
      MarkDead(GameMenuBackground);
      OmegaSprite1.Dead();
      FreeGuiPage();
      break;
    case gsEnterName:
      if (NameEdit != nullptr) PlayerName = NameEdit->Text;
      OmegaGUI1.ClearFocus(NameEdit);
      FreeGuiPage();
      MarkDead(MenuBackground);
      OmegaSprite1.Dead();
      break;
    case gsLogo:
      LeaveLogoScreen();
      break;
    case gsMainMenu:
      OmegaSprite1.Dead();
      FreeGuiPage();
      break;
    case gsHelp:
    case gsExitGame:
    case gsDeletePlayer:
      FreeGuiPage();
      MarkDead(MenuBackground);
      OmegaSprite1.Dead();
      break;
    case gsOptions:
      OmegaGUI1.ClearFocus(NameEdit);
      FreeGuiPage();
      MarkDead(MenuBackground);
      OmegaSprite1.Dead();
      break;
    case gsRace:
      for (int i = OmegaSprite1.Count() - 1; i >= 0; --i) {
        TSprite* sprite = OmegaSprite1.Items(i);
        if (sprite->Name != "cursor") sprite->Dead();
      }
      OmegaSprite1.Dead();
      // Everything but the cursor is gone, menu decorations included.
      MenuBackground = nullptr;
      GameMenuBackground = nullptr;
      TrackPicture = nullptr;
      CarPicture = nullptr;
      StatBars.fill(nullptr);
      MenuLights.fill(nullptr);
      MenuPlanets.fill(nullptr);
      RunningString = nullptr;
      break;
    case gsChooseTrack:
      FreeGuiPage();
      MarkDead(MenuBackground);
      MarkDead(TrackPicture);
      OmegaSprite1.Dead();
      break;
    case gsChooseCar:
      FreeGuiPage();
      MarkDead(MenuBackground);
      MarkDead(CarPicture);
      for (auto*& bar : StatBars) MarkDead(bar);
      OmegaSprite1.Dead();
      break;
    case gsRaceOver:
      MarkDead(GameMenuBackground);
      FreeGuiPage();
      OmegaSprite1.Dead();
      break;
    case gsChangePlayer:
    case gsNewPlayer:
      OmegaGUI1.ClearFocus(NameEdit);
      FreeGuiPage();
      MarkDead(MenuBackground);
      OmegaSprite1.Dead();
      break;
    case gsPause:
      MarkDead(GameMenuBackground);
      OmegaSprite1.Dead();
      if (GameCursor != nullptr) GameCursor->Visible = false;
      break;
  }
}

void TForm1::EnterUnbuiltScreen(TGameScreen id) {
  ClearKeysReleased();
  CurrentScreen = id;
  ScreenFrameCount = 0;
}

void TForm1::FrameUnbuiltScreen() {
  OmegaScreen1.Clear(0, 0, 0, 0);
  OmegaScreen1.BeginScene();
  OmegaSprite1.Move();
  OmegaSprite1.Draw();
  if (GameCursor != nullptr) GameCursor->Draw();
  OmegaScreen1.EndScene();
  OmegaScreen1.Present();
}
