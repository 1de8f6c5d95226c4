// The main menu: six buttons slide up into place over the night sky.
#include "app/form.h"
#include "app/menu_sprites.h"
#include "platform/keys.h"

void TForm1::EnterMainMenuScreen() {
  CurrentScreen = gsMainMenu;
  ClearKeysReleased();
  BuildGuiPage();
  struct Button {
    const char* picture;
    int left;
    int startTop;
    int targetTop;
  };
  static const Button buttons[6] = {
      {"b_stgame", 580, 610, 270}, {"b_opt", 637, 660, 315},  {"b_help", 675, 760, 405},
      {"b_visit", 575, 810, 450},  {"b_exit", 592, 860, 495}, {"b_presshere", 635, 710, 360},
  };
  const std::function<void()> handlers[6] = {
      [this] {
        PlaySound("check1");
        ClearKeysReleased();
        SwitchScreen(gsMainMenu, gsChooseTrack);
      },
      [this] {
        PlaySound("check1");
        SwitchScreen(gsMainMenu, gsOptions);
      },
      [this] {
        PlaySound("check1");
        SwitchScreen(gsMainMenu, gsHelp);
      },
      [this] {
        PlaySound("check1");
        OpenPlayLink();
      },
      [this] {
        PlaySound("check1");
        SwitchScreen(gsMainMenu, gsExitGame);
      },
      [this] {
        // Changing the player always clicks, whatever the sound setting.
        PlaySoundAlways("check1");
        SwitchScreen(gsMainMenu, gsChangePlayer);
      },
  };
  for (int i = 0; i < 6; ++i) {
    TOmegaButton* button = AddMenuButton(i, OmegaImageList1, buttons[i].picture, buttons[i].left,
                                         buttons[i].startTop, handlers[i]);
    AddSlide(button->Top, buttons[i].targetTop, 20);
  }
  // Screen order is top to bottom: PLAYERS lies between OPTIONS and HELP.
  SetMenuFocus({MenuButtons[0], MenuButtons[1], MenuButtons[5], MenuButtons[2], MenuButtons[3],
                MenuButtons[4]},
               MenuButtons[0]);
  SetMenuFonts();
  SetUpStars();
  ScreenFrameCount = 0;
}

void TForm1::FrameMainMenuScreen() {
  if (KeysReleased[vk::Escape]) {
    KeysReleased[vk::Escape] = false;
    PlaySound("check2");
    PlaySound("check1");
    SwitchScreen(gsMainMenu, gsExitGame);
    return;
  }
  if (FocusActivateKeys())
    return;
  FocusArrowKeys(true, true);
  // The counter is never raised here, so the slide applies every frame and
  // the buttons come to rest on their targets.
  if (ScreenFrameCount >= 0 && ScreenFrameCount <= 25)
    SlideStep();
  BeginMenuFrame();
  OmegaSprite1.Move();
  OmegaSprite1.Draw();
  OmegaGUI1.Draw();
  DrawMenuLightsAgain();
  DrawRunningString();
  EndMenuFrame();
}

void TForm1::LeaveMainMenuScreen() {
  OmegaSprite1.Dead();
  FreeGuiPage();
}
