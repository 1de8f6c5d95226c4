/*
 * Asks over a running race whether to leave it. Enter stops the race clock, builds "No" and "Yes"
 * beyond the left edge with the panel, resets the race's shared frame counter and shows the
 * pointer. Frame handles Escape and the focus keys and slides everything right, then has the race
 * draw beneath the GUI page. "No" and Escape call continueRace. "Yes" hands the race to
 * AbandonRace.
 */
#include "app/screen_exit_race.h"

#include "app/menu_sprites.h"
#include "platform/gui.h"
#include "platform/keys.h"

void TExitRaceScreen::Enter() {
  TMenuKit& menu = context_.Menu.Menu;
  context_.Menu.Keys.ClearKeysReleased();
  context_.Race.HoldRaceClock();
  menu.BuildGuiPage();
  no_ = menu.AddMenuButton(0, context_.RacePictures, "b_no1", -382, 340,
                           [this] { continueRace(true); });
  yes_ = menu.AddMenuButton(1, context_.RacePictures, "b_yes1", -493, 340,
                            [this] { context_.Race.AbandonRace(gsExitRace); });
  // "Yes" lies left of "No", and Enter has always answered yes.
  menu.SetMenuFocus({yes_, no_}, yes_);
  panel_ = new TMenuScreen(&context_.Menu.Sprites, context_.RacePictures, -613, 153, 2000,
                           "scr_exitgame", "menuexitgame", 255, true);
  // The race's own counter serves as this slide's counter and must start at 0 here.
  context_.Race.SharedFrameCount() = 0;
  context_.Race.ShowRacePointer(true);
}

void TExitRaceScreen::continueRace(bool fromButton) {
  context_.Menu.Flow.LeaveScreen(gsExitRace);
  context_.Menu.Sounds.PlaySound(fromButton ? "check1" : "check2");
  // ReturnToScreen only makes the race current without calling its Enter, so the race goes on from
  // where it stood.
  context_.Menu.Flow.ReturnToScreen(gsRace);
  // The clock resumes only after the race is current again.
  context_.Race.ResumeRaceClock();
  context_.Race.ShowRacePointer(false);
}

void TExitRaceScreen::Frame() {
  TMenuKeys& keys = context_.Menu.Keys;
  if (keys.TakeRelease(vk::Escape)) {
    continueRace(false);
    return;
  }
  if (keys.FocusActivateKeys())
    return;
  keys.FocusArrowKeys(true, true);
  // The one slide to the right: 20 frames of 40 pixels.
  std::int32_t& slide = context_.Race.SharedFrameCount();
  // 20 steps of 40 move everything 800 pixels: "No" from -382 to 418, "Yes" from -493 to 307, the
  // panel from -613 to 187.
  if (slide >= 0 && slide <= 19) {
    for (TOmegaButton* button : {no_, yes_}) {
      if (button != nullptr)
        button->Left += 40;
    }
    if (panel_ != nullptr)
      panel_->X += 40;
    ++slide;
  }
  context_.Race.DrawRaceBelow(false, [this] { context_.Menu.Menu.DrawGuiPage(); });
}

void TExitRaceScreen::Leave() {
  if (panel_ != nullptr)
    panel_->Dead();
  panel_ = nullptr;
  context_.Menu.Sprites.Dead();
  context_.Menu.Menu.FreeGuiPage();
  // Both pointed into the page just freed.
  no_ = nullptr;
  yes_ = nullptr;
}
