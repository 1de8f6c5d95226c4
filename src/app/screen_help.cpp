// The three help pages: one panel whose picture changes page by page.
#include "app/form.h"
#include "app/menu_sprites.h"
#include "platform/keys.h"

void TForm1::EnterHelpScreen() {
  ClearKeysReleased();
  HelpPage = 1;
  CurrentScreen = gsHelp;
  BuildGuiPage();
  const int lefts[3] = {420, 645, 535};
  const char* const pictures[3] = {"b_back", "b_next", "b_prev"};
  const std::function<void()> handlers[3] = {
      [this] {
        LeaveScreen(gsHelp);
        PlaySound("check1");
        EnterScreen(gsMainMenu);
      },
      [this] { HelpNext(); },
      [this] { HelpPrevious(); },
  };
  for (int i = 0; i < 3; ++i) {
    TOmegaButton* button =
        AddMenuButton(i, OmegaImageList1, pictures[i], lefts[i], 905, handlers[i]);
    AddSlide(button->Top, 505, 15);
  }
  SetMenuFocus({MenuButtons[0], MenuButtons[2], MenuButtons[1]}, MenuButtons[0]);
  MenuBackground = new TMenuScreen(&OmegaSprite1, 370, 680, 500, "scr_help", "scr_Help", 255, true);
  AddSlide(MenuBackground->Y, 280, 15);
  OmegaSprite1.Move();
  ScreenFrameCount = 0;
  PlaySoundAlways("up");
}

void TForm1::HelpNext() {
  PlaySound("check1");
  if (HelpPage == 1 || HelpPage == 2) {
    MenuBackground->SetImage(OmegaImageList1.Find(HelpPage == 1 ? "scr_help2" : "scr_help3"));
    ++HelpPage;
  }
}

void TForm1::HelpPrevious() {
  if (HelpPage == 2 || HelpPage == 3) {
    MenuBackground->SetImage(OmegaImageList1.Find(HelpPage == 2 ? "scr_help" : "scr_help2"));
    --HelpPage;
  }
  PlaySound("check1");
}

void TForm1::FrameHelpScreen() {
  if (KeysReleased[vk::Escape]) {
    KeysReleased[vk::Escape] = false;
    PlaySound("check2");
    SwitchScreen(gsHelp, gsMainMenu);
    return;
  }
  if (FocusActivateKeys())
    return;
  // Left and Right turn the pages; Up and Down move along the buttons.
  if (ArrowStep(vk::Right))
    HelpNext();
  if (ArrowStep(vk::Left))
    HelpPrevious();
  FocusArrowKeys(true, false);
  if (ScreenFrameCount >= 0 && ScreenFrameCount <= 25)
    SlideStep();
  BeginMenuFrame();
  OmegaSprite1.Draw();
  OmegaGUI1.Draw();
  OmegaSprite1.Move();
  DrawMenuLightsAgain();
  DrawRunningString();
  EndMenuFrame();
}

void TForm1::LeaveHelpScreen() {
  FreeGuiPage();
  MarkDead(MenuBackground);
  OmegaSprite1.Dead();
}
