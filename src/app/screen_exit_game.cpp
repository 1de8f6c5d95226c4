/*
 * Asks whether to quit the game. Enter builds "Yes", which runs `quit_`, and "No", which goes back
 * to the main menu. It sets both buttons and the panel sliding left and puts the focus on "Yes".
 * Frame handles Escape and the focus keys, runs the slide for frames 0 to 25, then draws the
 * sprites, the panel and the page. Leave frees the page and marks the panel and the backgrounds
 * dead.
 */
#include "app/screen_exit_game.h"

#include "app/menu_sprites.h"
#include "platform/gui.h"
#include "platform/keys.h"

void TExitGameScreen::Enter() {
  TMenuKit& menu = context_.Menu;
  context_.Keys.ClearKeysReleased();
  menu.BuildGuiPage();
  TOmegaButton* yes = menu.AddMenuButton(0, context_.Pictures, "b_yes", 868, 450, quit_);
  TOmegaButton* no = menu.AddMenuButton(1, context_.Pictures, "b_no", 988, 450, [this] {
    context_.Flow.LeaveScreen(gsExitGame);
    // PlaySound, unlike PlaySoundAlways, follows the sound setting.
    context_.Sounds.PlaySound("check1");
    context_.Flow.EnterScreen(gsMainMenu);
  });
  // Each slide is 400 pixels, 868 to 468 and 988 to 588, at 15 per step.
  menu.AddSlide(yes->Left, 468, 15);
  menu.AddSlide(no->Left, 588, 15);
  menu.SetMenuFocus({yes, no}, yes);
  panel_ = new TMenuScreen(&context_.Sprites, context_.Pictures, 758, 265, 500, "scr_ExitTheGame",
                           "exitthegame", 255, true);
  // The panel also has 400 pixels to go, which needs 27 steps. Frame allows 26, which is 390
  // pixels, so the panel and buttons stop 10 pixels short: the panel at 368.
  menu.AddSlide(panel_->X, 358, 15);
  frames_ = 0;
  context_.Sounds.PlaySoundAlways("up");
}

void TExitGameScreen::Frame() {
  TMenuKeys& keys = context_.Keys;
  TMenuKit& menu = context_.Menu;
  if (keys.TakeRelease(vk::Escape)) {
    context_.Sounds.PlaySound("check2");
    context_.Flow.SwitchScreen(gsExitGame, gsMainMenu);
    return;
  }
  // Enter presses the focus, which opens on "Yes".
  if (keys.FocusActivateKeys())
    return;
  keys.FocusArrowKeys(true, true);
  // This screen counts its frames: the slide stops after 26 frames, a little
  // short of its targets.
  if (frames_ >= 0 && frames_ <= 25)
    menu.SlideStep();
  // The counter keeps rising past 25, so the slide stays off for good.
  ++frames_;
  menu.BeginMenuFrame();
  // The GUI page is drawn after the panel, so the buttons lie over it, and the lights and running
  // string come last.
  context_.Sprites.Draw();
  if (panel_ != nullptr)
    panel_->Draw();
  menu.DrawGuiPage();
  context_.Sprites.Move();
  menu.DrawMenuLightsAgain();
  menu.DrawRunningString();
  menu.EndMenuFrame();
}

void TExitGameScreen::Leave() {
  context_.Menu.FreeGuiPage();
  if (panel_ != nullptr)
    panel_->Dead();
  panel_ = nullptr;
  context_.Sprites.Dead();
}
