// The question before a profile is deleted.
#include "app/form.h"
#include "app/menu_sprites.h"
#include "platform/keys.h"

void TForm1::EnterDeletePlayerScreen() {
  ClearKeysReleased();
  CurrentScreen = gsDeletePlayer;
  OmegaFont1.SetFont("MathSoftText", 20);
  OmegaFont1.SetColor(255, 252, 252, 255);
  BuildGuiPage();
  TOmegaButton* yes = AddMenuButton(0, OmegaImageList1, "b_yes", 480, 875, [this] {
    deleteProfile(Profiles, ProfileCount, CurrentProfile, HighlightedProfile);
    ApplyCurrentProfile();
    LeaveScreen(gsDeletePlayer);
    PlaySoundAlways("check1");
    EnterScreen(gsChangePlayer);
    RefreshRunningString();
  });
  TOmegaButton* no = AddMenuButton(1, OmegaImageList1, "b_no", 600, 875, [this] {
    LeaveScreen(gsDeletePlayer);
    PlaySoundAlways("check1");
    EnterScreen(gsChangePlayer);
  });
  AddSlide(yes->Top, 475, 15);
  AddSlide(no->Top, 475, 15);
  // A profile goes only when the player moves to "Yes" on purpose.
  SetMenuFocus({yes, no}, no);
  MenuBackground =
      new TMenuScreen(&OmegaSprite1, 370, 680, 500, "scr_delete", "scr_Delete", 255, true);
  AddSlide(MenuBackground->Y, 280, 15);
  ScreenFrameCount = 0;
  PlaySoundAlways("up");
}

void TForm1::FrameDeletePlayerScreen() {
  if (KeysReleased[vk::Escape]) {
    KeysReleased[vk::Escape] = false;
    SwitchScreen(gsDeletePlayer, gsChangePlayer);
    return;
  }
  if (FocusActivateKeys())
    return;
  FocusArrowKeys(true, true);
  ProfileSlideStep();
  DrawProfileFrame([this] {
    if (ScreenFrameCount <= 27 || HighlightedProfile < 0 || HighlightedProfile >= MaxProfiles)
      return;
    const std::string& name = Profiles[static_cast<std::size_t>(HighlightedProfile)].Name;
    OmegaFont1.TextOut(name, 580 - OmegaFont1.TextWidth(name) / 2, 352);
  });
}

void TForm1::LeaveDeletePlayerScreen() {
  FreeGuiPage();
  MarkDead(MenuBackground);
  OmegaSprite1.Dead();
}
