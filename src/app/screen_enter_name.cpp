/*
 * Lets a new player type a name on the first start. Enter fills the box with the stored name, and
 * OK shows only while the box can be confirmed. OK, or Return while the name can be taken, runs
 * ConfirmFirstName. It makes slot 0 a fresh profile with that name, makes it the only and current
 * profile, and switches to the main menu. Leave keeps whatever the box holds as the player name
 * and saves the settings.
 */
#include "app/screen_enter_name.h"

#include "platform/gui.h"
#include "platform/keys.h"
#include "players/name_letters.h"

void TEnterNameScreen::Enter() {
  TMenuContext& menu = context_.Menu;
  box_.build(
      menu, [this] { ConfirmFirstName(); }, "scr_NAMEenter");
  std::string name = context_.PlayerName;
  // Trailing '%' signs are dropped: "Bob%%" becomes "Bob", which is then cut to MaxNameLength.
  while (!name.empty() && name.back() == '%')
    name.pop_back();
  box_.setText(name.substr(0, MaxNameLength));
  box_.ok()->Visible = box_.confirmable();
  frames_ = 0;
  menu.Sounds.PlaySoundAlways("up");
}

void TEnterNameScreen::ConfirmFirstName() {
  if (!box_.confirmable())
    return;
  const std::string name = nameFromEdit(box_.text());
  // Slot 0 is reset first, so nothing of an earlier profile there survives.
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
  box_.frame(menu);
  if (menu.Keys.TakeRelease(vk::Return) && box_.confirmable()) {
    ConfirmFirstName();
    return;
  }
  profileSlideStep(menu.Menu, frames_);
  drawProfileFrame(menu, [this] {
    // While OK is hidden, its picture is drawn at frame 2 in its place.
    if (!box_.confirmable())
      drawMenuPicture(context_.Menu.Pictures, "b_ok", 530, 478, 2);
  });
}

void TEnterNameScreen::Leave() {
  // The box text is read only while the box exists.
  if (box_.built())
    context_.PlayerName = box_.text();
  context_.SaveSettings();
  box_.free(context_.Menu);
}
