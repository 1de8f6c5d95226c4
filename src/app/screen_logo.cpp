// The logo: it fades in over the black screen and cannot be skipped; after
// 550 frames the first start asks for a name, later starts go to the menu.
#include "app/form.h"
#include "app/menu_sprites.h"

namespace {

constexpr int kLogoFrames = 550;

}  // namespace

void TForm1::EnterLogoScreen() {
  CurrentScreen = gsLogo;
  PlaySound("begin");
  MenuBackground = new TMenuScreen(&OmegaSprite1, 200, 180, 20, "logo", "logo", 0, true);
  OmegaSprite1.Move();
}

void TForm1::FrameLogoScreen() {
  if (ScreenFrameCount > 30 && ScreenFrameCount < 285 && MenuBackground != nullptr) {
    MenuBackground->Alpha += 1;
  }
  OmegaScreen1.Clear(0, 0, 0, 0);
  OmegaScreen1.BeginScene();
  OmegaSprite1.Move();
  OmegaSprite1.Draw();
  if (GameCursor != nullptr)
    GameCursor->Draw();
  OmegaScreen1.EndScene();
  OmegaScreen1.Present();
  ++ScreenFrameCount;
  if (ScreenFrameCount == kLogoFrames) {
    LeaveScreen(gsLogo);
    EnterScreen(ProfileCount == 0 ? gsEnterName : gsMainMenu);
  }
}

void TForm1::LeaveLogoScreen() {
  MarkDead(MenuBackground);
  OmegaSprite1.Dead();
  CreateMenuDecorations();
}
