/*
 * Adds another player's profile. Enter builds an empty name box with OK hidden. Return or OK runs
 * ConfirmNewPlayer, which adds a profile named from the box. If adding fails, the screen stays. If
 * it succeeds, the new current profile is applied and the screen goes back to the choice of
 * player. Escape goes back without adding, and Leave saves the settings and frees the box.
 */
#include "app/screen_new_player.h"

#include "platform/gui.h"
#include "platform/keys.h"
#include "players/name_letters.h"

void TNewPlayerScreen::Enter() {
  box_.build(
      context_.Menu, [this] { ConfirmNewPlayer(); }, "scr_entername");
  box_.ok()->Visible = false;  // the box starts empty
  frames_ = 0;
  context_.Menu.Sounds.PlaySoundAlways("up");
}

void TNewPlayerScreen::ConfirmNewPlayer() {
  if (!box_.confirmable())
    return;
  // When addProfile refuses, nothing changes and the player stays on this screen.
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
  box_.frame(menu);
  if (menu.Keys.TakeRelease(vk::Return) && box_.confirmable()) {
    ConfirmNewPlayer();
    return;
  }
  // Return is checked first, so a confirmable name is taken even if Escape was also released.
  if (menu.Keys.TakeRelease(vk::Escape)) {
    menu.Flow.SwitchScreen(gsNewPlayer, gsChangePlayer);
    return;
  }
  profileSlideStep(menu.Menu, frames_);
  drawProfileFrame(menu, [this] {
    // After the slide, the OK picture is drawn at frame 2 in place of the hidden button while the
    // name cannot be taken.
    if (!box_.confirmable() && frames_ > ProfileSlideFrames)
      drawMenuPicture(context_.Menu.Pictures, "b_add", 530, 475, 2);
  });
}

void TNewPlayerScreen::Leave() {
  context_.SaveSettings();
  box_.free(context_.Menu);
}
