#include "app/screen_enter_name.h"

#include "app/menu_sprites.h"
#include "platform/gui.h"
#include "platform/keys.h"
#include "players/name_letters.h"

void TEnterNameScreen::Enter() {
  TMenuContext& menu = context_.Menu;
  menu.Keys.ClearKeysReleased();
  menu.Menu.BuildGuiPage();
  ok_ = menu.Menu.AddMenuButton(0, menu.Pictures, "b_ok", 530, 880, [this] { ConfirmFirstName(); });
  menu.Menu.AddSlide(ok_->Top, 480, ProfileSlideRise);
  box_.build(menu.Menu, 457, 811, 411);
  // The box takes the typing, Space included; the focus shows what Enter
  // presses.
  menu.Menu.SetMenuFocus({ok_}, ok_);
  std::string name = context_.PlayerName;
  while (!name.empty() && name.back() == '%')
    name.pop_back();
  box_.setText(name.substr(0, MaxNameLength));
  ok_->Visible = box_.confirmable();
  panel_ =
      new TMenuScreen(&menu.Sprites, 370, 680, 500, "scr_entername", "scr_NAMEenter", 255, true);
  menu.Menu.AddSlide(panel_->Y, 280, ProfileSlideRise);
  frames_ = 0;
  menu.Sounds.PlaySoundAlways("up");
}

void TEnterNameScreen::ConfirmFirstName() {
  if (!box_.confirmable())
    return;
  const std::string name = nameFromEdit(box_.text());
  context_.Profiles[0] = TPlayerProfile{};
  context_.Profiles[0].Name = name;
  context_.ProfileCount = 1;
  context_.CurrentProfile = 0;
  context_.ApplyCurrentProfile();
  context_.PlayerName = name;
  context_.RefreshRunningString();
  context_.Menu.Flow.SwitchScreen(gsEnterName, gsMainMenu);
}

void TEnterNameScreen::Frame() {
  TMenuContext& menu = context_.Menu;
  box_.frame(menu, ok_);
  if (menu.Keys.TakeRelease(vk::Return) && box_.confirmable()) {
    ConfirmFirstName();
    return;
  }
  profileSlideStep(menu.Menu, frames_);
  drawProfileFrame(menu, [this] {
    if (!box_.confirmable())
      drawMenuPicture(context_.Menu.Pictures, "b_ok", 530, 478, 2);
  });
}

void TEnterNameScreen::Leave() {
  TMenuContext& menu = context_.Menu;
  if (box_.built())
    context_.PlayerName = box_.text();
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
