// A further profile: its name typed in the name box, in the next free slot.
#include "app/form.h"
#include "app/menu_sprites.h"
#include "app/profile_slide.h"
#include "platform/keys.h"

void TForm1::EnterNewPlayerScreen() {
  ClearKeysReleased();
  CurrentScreen = gsNewPlayer;
  BuildGuiPage();
  TOmegaButton* ok =
      AddMenuButton(0, OmegaImageList1, "b_ok", 530, 880, [this] { ConfirmNewPlayer(); });
  AddSlide(ok->Top, 480, ProfileSlideRise);
  BuildNameEdit(457, 811, 411);
  // The box takes the typing, Space included; the focus shows what Enter
  // presses.
  SetMenuFocus({ok}, ok);
  ok->Visible = false;  // the box starts empty
  MenuBackground =
      new TMenuScreen(&OmegaSprite1, 370, 680, 500, "scr_entername", "scr_entername", 255, true);
  AddSlide(MenuBackground->Y, 280, ProfileSlideRise);
  ScreenFrameCount = 0;
  PlaySoundAlways("up");
}

void TForm1::ConfirmNewPlayer() {
  if (!NameConfirmable())
    return;
  if (!addProfile(Profiles, ProfileCount, CurrentProfile, nameFromEdit(NameEdit->Text)))
    return;
  ApplyCurrentProfile();
  PlaySoundAlways("check2");
  SwitchScreen(gsNewPlayer, gsChangePlayer);
  RefreshRunningString();
}

void TForm1::FrameNewPlayerScreen() {
  NameEditFrame();
  if (KeysReleased[vk::Return]) {
    KeysReleased[vk::Return] = false;
    if (NameConfirmable()) {
      ConfirmNewPlayer();
      return;
    }
  }
  if (KeysReleased[vk::Escape]) {
    KeysReleased[vk::Escape] = false;
    SwitchScreen(gsNewPlayer, gsChangePlayer);
    return;
  }
  ProfileSlideStep();
  DrawProfileFrame([this] {
    if (!NameConfirmable() && ScreenFrameCount > ProfileSlideFrames) {
      DrawPicture(OmegaImageList1, "b_add", 530, 475, 255, 2);
    }
  });
}

void TForm1::LeaveNewPlayerScreen() {
  SaveSettingsFile();
  OmegaGUI1.ClearFocus(NameEdit);
  FreeGuiPage();
  MarkDead(MenuBackground);
  OmegaSprite1.Dead();
}
