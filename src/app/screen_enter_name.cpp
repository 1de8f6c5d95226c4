// The first start: a new player types a name, which makes the first profile.
#include "app/form.h"
#include "app/menu_sprites.h"
#include "app/profile_slide.h"
#include "platform/keys.h"

void TForm1::EnterEnterNameScreen() {
  ClearKeysReleased();
  CurrentScreen = gsEnterName;
  BuildGuiPage();
  TOmegaButton* ok =
      AddMenuButton(0, OmegaImageList1, "b_ok", 530, 880, [this] { ConfirmFirstName(); });
  AddSlide(ok->Top, 480, ProfileSlideRise);
  BuildNameEdit(457, 811, 411);
  // The box takes the typing, Space included; the focus shows what Enter
  // presses.
  SetMenuFocus({ok}, ok);
  std::string name = PlayerName;
  while (!name.empty() && name.back() == '%')
    name.pop_back();
  NameEdit->Text = name.substr(0, MaxNameLength);
  ok->Visible = NameConfirmable();
  MenuBackground =
      new TMenuScreen(&OmegaSprite1, 370, 680, 500, "scr_entername", "scr_NAMEenter", 255, true);
  AddSlide(MenuBackground->Y, 280, ProfileSlideRise);
  ScreenFrameCount = 0;
  PlaySoundAlways("up");
}

void TForm1::ConfirmFirstName() {
  if (!NameConfirmable())
    return;
  const std::string name = nameFromEdit(NameEdit->Text);
  Profiles[0] = TPlayerProfile{};
  Profiles[0].Name = name;
  ProfileCount = 1;
  CurrentProfile = 0;
  ApplyCurrentProfile();
  PlayerName = name;
  RefreshRunningString();
  SwitchScreen(gsEnterName, gsMainMenu);
}

void TForm1::FrameEnterNameScreen() {
  NameEditFrame();
  if (KeysReleased[vk::Return]) {
    KeysReleased[vk::Return] = false;
    if (NameConfirmable()) {
      ConfirmFirstName();
      return;
    }
  }
  ProfileSlideStep();
  DrawProfileFrame([this] {
    if (!NameConfirmable())
      DrawPicture(OmegaImageList1, "b_ok", 530, 478, 255, 2);
  });
}

void TForm1::LeaveEnterNameScreen() {
  if (NameEdit != nullptr)
    PlayerName = NameEdit->Text;
  SaveSettingsFile();
  OmegaGUI1.ClearFocus(NameEdit);
  FreeGuiPage();
  MarkDead(MenuBackground);
  OmegaSprite1.Dead();
}
