/*
 * Asks whether to delete a profile. Enter builds "Yes" and "No" buttons and a panel below the view
 * and sets them sliding up. Frame handles Escape, the focus keys and the slide, and once the slide
 * is over it draws the highlighted profile's name. Leave frees the page and marks the panel and
 * the backgrounds dead. Both answers go back to the choice of player, and "Yes" first deletes the
 * slot `highlighted_` gives.
 */
#include "app/screen_delete_player.h"

#include "app/menu_sprites.h"
#include "platform/font.h"
#include "platform/gui.h"
#include "platform/keys.h"

void TDeletePlayerScreen::Enter() {
  TMenuContext& menu = context_.Menu;
  menu.Keys.ClearKeysReleased();
  context_.Font.SetFont("MathSoftText", 20);
  context_.Font.SetColor(255, 252, 252, 255);
  menu.Menu.BuildGuiPage();
  TOmegaButton* yes = menu.Menu.AddMenuButton(0, menu.Pictures, "b_yes", 480, 875, [this] {
    // The choice of player highlights the current profile again as it comes.
    std::int32_t deleted = highlighted_();
    // The slot is read when "Yes" is pressed, not when the screen opened. The profile is applied
    // after the delete, so it sees the profiles as the delete left them.
    deleteProfile(context_.Profiles, context_.ProfileCount, context_.CurrentProfile, deleted);
    context_.ApplyCurrentProfile();
    // Leaving before entering frees this page and its slides before the choice of player builds
    // its own.
    context_.Menu.Flow.LeaveScreen(gsDeletePlayer);
    context_.Menu.Sounds.PlaySoundAlways("check1");
    context_.Menu.Flow.EnterScreen(gsChangePlayer);
    context_.RefreshRunningString();
  });
  TOmegaButton* no = menu.Menu.AddMenuButton(1, menu.Pictures, "b_no", 600, 875, [this] {
    context_.Menu.Flow.LeaveScreen(gsDeletePlayer);
    context_.Menu.Sounds.PlaySoundAlways("check1");
    context_.Menu.Flow.EnterScreen(gsChangePlayer);
  });
  // Both buttons start at top 875 and each SlideStep moves them 15 pixels toward 475.
  menu.Menu.AddSlide(yes->Top, 475, 15);
  menu.Menu.AddSlide(no->Top, 475, 15);
  // A profile goes only when the player moves to "Yes" on purpose.
  menu.Menu.SetMenuFocus({yes, no}, no);
  // The panel starts at y 680 and slides to 280. Leave marks it dead, and the sprite engine frees
  // it.
  panel_ = new TMenuScreen(&menu.Sprites, menu.Pictures, 370, 680, 500, "scr_delete", "scr_Delete",
                           255, true);
  menu.Menu.AddSlide(panel_->Y, 280, 15);
  frames_ = 0;
  menu.Sounds.PlaySoundAlways("up");
}

void TDeletePlayerScreen::Frame() {
  TMenuContext& menu = context_.Menu;
  if (menu.Keys.TakeRelease(vk::Escape)) {
    // Escape keeps the profile like "No", but makes no click.
    menu.Flow.SwitchScreen(gsDeletePlayer, gsChangePlayer);
    return;
  }
  if (menu.Keys.FocusActivateKeys())
    return;
  menu.Keys.FocusArrowKeys(true, true);
  profileSlideStep(menu.Menu, frames_);
  drawProfileFrame(menu, [this] {
    const std::int32_t slot = highlighted_();
    // Nothing is drawn while the panel still slides, nor for a slot below 0 or past the last
    // profile.
    if (frames_ <= ProfileSlideFrames || slot < 0 || slot >= MaxProfiles)
      return;
    const std::string& name = context_.Profiles[static_cast<std::size_t>(slot)].Name;
    TOmegaFont& font = context_.Font;
    // The name is centred on x 580: a name 100 pixels wide starts at 530.
    font.TextOut(name, 580 - font.TextWidth(name) / 2, 352);
  });
}

void TDeletePlayerScreen::Leave() {
  context_.Menu.Menu.FreeGuiPage();
  if (panel_ != nullptr)
    panel_->Dead();
  // Cleared so that a second Leave does not mark the panel dead again.
  panel_ = nullptr;
  context_.Menu.Sprites.Dead();
}
