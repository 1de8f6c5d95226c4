#include "app/screen_new_player.h"

#include "app/menu_sprites.h"
#include "platform/gui.h"
#include "platform/keys.h"
#include "players/name_letters.h"

void TNewPlayerScreen::Enter() {
  TMenuContext& menu = context_.Menu;
  menu.Keys.ClearKeysReleased();
  menu.Menu.BuildGuiPage();
  ok_ = menu.Menu.AddMenuButton(0, menu.Pictures, "b_ok", 530, 880, [this] { ConfirmNewPlayer(); });
  menu.Menu.AddSlide(ok_->Top, 480, ProfileSlideRise);
  box_.build(menu.Menu, 457, 811, 411);
  // The box takes the typing, Space included; the focus shows what Enter
  // presses.
  menu.Menu.SetMenuFocus({ok_}, ok_);
  ok_->Visible = false;  // the box starts empty
  panel_ =
      new TMenuScreen(&menu.Sprites, 370, 680, 500, "scr_entername", "scr_entername", 255, true);
  menu.Menu.AddSlide(panel_->Y, 280, ProfileSlideRise);
  frames_ = 0;
  menu.Sounds.PlaySoundAlways("up");
}

void TNewPlayerScreen::ConfirmNewPlayer() {
  if (!box_.confirmable())
    return;
  if (!addProfile(context_.Profiles, context_.ProfileCount, context_.CurrentProfile,
                  nameFromEdit(box_.text())))
    return;
  context_.ApplyCurrentProfile();
  context_.Menu.Sounds.PlaySoundAlways("check2");
  context_.Menu.Flow.SwitchScreen(gsNewPlayer, gsChangePlayer);
  context_.RefreshRunningString();
}

void TNewPlayerScreen::Frame() {
  TMenuContext& menu = context_.Menu;
  box_.frame(menu, ok_);
  if (menu.Keys.TakeRelease(vk::Return) && box_.confirmable()) {
    ConfirmNewPlayer();
    return;
  }
  if (menu.Keys.TakeRelease(vk::Escape)) {
    menu.Flow.SwitchScreen(gsNewPlayer, gsChangePlayer);
    return;
  }
  profileSlideStep(menu.Menu, frames_);
  drawProfileFrame(menu, [this] {
    if (!box_.confirmable() && frames_ > ProfileSlideFrames)
      drawMenuPicture(context_.Menu.Pictures, "b_add", 530, 475, 2);
  });
}

void TNewPlayerScreen::Leave() {
  TMenuContext& menu = context_.Menu;
  context_.SaveSettings();
  menu.Menu.ReleaseEditBox();
  menu.Menu.FreeGuiPage();
  box_.forget();
  ok_ = nullptr;
  if (panel_ != nullptr)
    panel_->Dead();
  panel_ = nullptr;
  menu.Sprites.Dead();
}
