/*
 * Shows the logo after the start. Enter plays "begin" and creates the picture fully transparent.
 * Frame fades it in over a blank frame, and at frame 550 it leaves for name entry when
 * `firstStart_` says so, else for the main menu. Leave marks the picture dead and creates the
 * menu's decorations for the screens that follow.
 */
#include "app/screen_logo.h"

#include "app/menu_sprites.h"

namespace {

constexpr int kLogoFrames = 550;

}  // namespace

void TLogoScreen::Enter() {
  frames_ = 0;
  context_.Sounds.PlaySound("begin");
  picture_ =
      new TMenuScreen(&context_.Sprites, context_.Pictures, 200, 180, 20, "logo", "logo", 0, true);
  context_.Sprites.Move();
}

void TLogoScreen::Frame() {
  // Frames 31 to 284 each add 1, so alpha ends at 254.
  if (frames_ > 30 && frames_ < 285 && picture_ != nullptr)
    picture_->Alpha += 1;
  context_.Menu.BeginBlankFrame();
  context_.Sprites.Move();
  context_.Sprites.Draw();
  context_.Menu.EndMenuFrame();
  ++frames_;
  // Checked with == right after the count rises, so the switch happens exactly once.
  if (frames_ == kLogoFrames) {
    context_.Flow.LeaveScreen(gsLogo);
    context_.Flow.EnterScreen(firstStart_() ? gsEnterName : gsMainMenu);
  }
}

void TLogoScreen::Leave() {
  if (picture_ != nullptr)
    picture_->Dead();
  picture_ = nullptr;
  context_.Sprites.Dead();
  context_.Menu.CreateMenuDecorations();
}
