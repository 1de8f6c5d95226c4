/*
 * Holds the race clock and lays the pause panel over the race on Enter, redraws the frozen race
 * each frame until Escape, F1 or P resumes it, and on Leave kills the panel and hides the pointer.
 */
#include "app/screen_pause.h"

#include "app/menu_sprites.h"
#include "platform/keys.h"

void TPauseScreen::Enter() {
  context_.Menu.Keys.ClearKeysReleased();
  // Frame never steps the race, it only draws it, so nothing moves while the clock is held.
  context_.Race.HoldRaceClock();
  panel_ = new TMenuScreen(&context_.Menu.Sprites, context_.RacePictures, 187, 153, 2000,
                           "scr_pause", "pause", 255, true);
  context_.Race.ShowRacePointer(true);
}

void TPauseScreen::Frame() {
  TMenuKeys& keys = context_.Menu.Keys;
  // Each of the three keys' releases is taken, whichever closes the pause.
  const bool escape = keys.TakeRelease(vk::Escape);
  const bool f1 = keys.TakeRelease(vk::F1);
  const bool p = keys.TakeRelease(vk::KeyP);
  if (escape || f1 || p) {
    context_.Menu.Sounds.PlaySoundAlways("check2");
    context_.Race.ResumeRaceClock();
    context_.Menu.Flow.LeaveScreen(gsPause);
    context_.Menu.Flow.ReturnToScreen(gsRace);
    return;
  }
  context_.Race.DrawRaceBelow(true, {});
}

void TPauseScreen::Leave() {
  if (panel_ != nullptr)
    panel_->Dead();
  panel_ = nullptr;
  context_.Menu.Sprites.Dead();
  context_.Race.ShowRacePointer(false);
}
