// The screen machine: EnterScreen, FrameScreen and LeaveScreen hand each id to
// its screen's routines. Leaving frees what entering created: the GUI page,
// and background sprites, which are marked dead and freed by the engine.
#include "app/form.h"
#include "app/menu_sprites.h"
#include "players/choose_line.h"

void TForm1::EnterScreen(TGameScreen id) {
  if (!NamesScreen(id))
    return;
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
    case gsRace:
      EnterRaceScreen();
      break;
    case gsPause:
      EnterPauseScreen();
      break;
    case gsExitRace:
      EnterExitRaceScreen();
      break;
    case gsRaceOver:
      EnterRaceOverScreen();
      break;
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
    default:
      break;
  }
}

void TForm1::FrameScreen(TGameScreen id) {
  if (!NamesScreen(id))
    return;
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
    case gsRace:
      FrameRaceScreen();
      break;
    case gsPause:
      FramePauseScreen();
      break;
    case gsExitRace:
      FrameExitRaceScreen();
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
    default:
      break;
  }
}

void TForm1::LeaveScreen(TGameScreen id) {
  if (!NamesScreen(id))
    return;
  // The slides point into the page and the backgrounds about to be freed.
  slides_.clear();
  switch (id) {
    case gsExitRace:
      MarkDead(GameMenuBackground);
      OmegaSprite1.Dead();
      FreeGuiPage();
      break;
    case gsEnterName:
      if (NameEdit != nullptr)
        PlayerName = NameEdit->Text;
      SaveSettingsFile();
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
      SaveSettingsFile();
      FreeGuiPage();
      MarkDead(MenuBackground);
      OmegaSprite1.Dead();
      break;
    case gsRace:
      for (int i = OmegaSprite1.Count() - 1; i >= 0; --i) {
        TSprite* sprite = OmegaSprite1.Items(i);
        if (sprite->Name != "cursor")
          sprite->Dead();
      }
      OmegaSprite1.Dead();
      // Everything but the cursor is gone, menu decorations included.
      MenuBackground = nullptr;
      GameMenuBackground = nullptr;
      TrackPicture = nullptr;
      CarPicture = nullptr;
      ChooseLine = nullptr;
      StatBars.fill(nullptr);
      MenuLights.fill(nullptr);
      MenuPlanets.fill(nullptr);
      RunningString = nullptr;
      PlayerCar = nullptr;
      OpponentCars.fill(nullptr);
      OpponentCount = 0;
      StartArrows = nullptr;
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
      for (auto*& bar : StatBars)
        MarkDead(bar);
      OmegaSprite1.Dead();
      break;
    case gsRaceOver:
      MarkDead(GameMenuBackground);
      FreeGuiPage();
      OmegaSprite1.Dead();
      break;
    case gsChangePlayer:
      SaveSettingsFile();
      FreeGuiPage();
      MarkDead(MenuBackground);
      MarkDead(ChooseLine);
      OmegaSprite1.Dead();
      break;
    case gsNewPlayer:
      SaveSettingsFile();
      OmegaGUI1.ClearFocus(NameEdit);
      FreeGuiPage();
      MarkDead(MenuBackground);
      OmegaSprite1.Dead();
      break;
    case gsPause:
      MarkDead(GameMenuBackground);
      OmegaSprite1.Dead();
      if (GameCursor != nullptr)
        GameCursor->Visible = false;
      break;
  }
}
