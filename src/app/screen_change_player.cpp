// Choosing the player: the profiles in a list with a pulsing line under the
// highlighted one; select, add or delete. Buttons that cannot act are greyed.
#include "app/choose_line.h"
#include "app/form.h"
#include "app/menu_sprites.h"
#include "platform/keys.h"

namespace {

enum Button { kUp, kDown, kAdd, kDelete, kBack, kSelect };
constexpr int kSlideFrames = 27;

struct ButtonPlace {
  const char* picture;
  int left;
  int startTop;
  int stopLine;
  int greyTop;  // where its greyed picture is drawn
};
constexpr ButtonPlace kButtons[6] = {
    {"b_up", 730, 780, 380, 380},    {"b_down", 730, 860, 460, 460},
    {"b_add", 500, 910, 510, 505},   {"b_delete", 580, 910, 510, 505},
    {"b_back2", 420, 910, 510, 505}, {"b_select", 660, 910, 510, 505},
};

}  // namespace

void TForm1::EnterChangePlayerScreen() {
  ClearKeysReleased();
  CurrentScreen = gsChangePlayer;
  OmegaFont1.SetFont("Arial", 10);
  BuildGuiPage();
  const std::function<void()> actions[6] = {
      [this] {
        PlaySoundAlways("check1");
        if (HighlightedProfile > 0)
          --HighlightedProfile;
      },
      [this] {
        PlaySoundAlways("check1");
        if (HighlightedProfile < ProfileCount - 1)
          ++HighlightedProfile;
      },
      [this] {
        if (ProfileCount < MaxProfiles)
          SwitchScreen(gsChangePlayer, gsNewPlayer);
      },
      [this] {
        if (ProfileCount <= 0)
          return;
        LeaveScreen(gsChangePlayer);
        PlaySoundAlways("check1");
        EnterScreen(gsDeletePlayer);
      },
      [this] {
        PlaySoundAlways("check1");
        RefreshRunningString();
        SwitchScreen(gsChangePlayer, gsMainMenu);
      },
      [this] { SelectProfile(); },
  };
  for (int i = 0; i < 6; ++i) {
    TOmegaButton* button = AddMenuButton(i, OmegaImageList1, kButtons[i].picture, kButtons[i].left,
                                         kButtons[i].startTop, actions[i]);
    AddSlide(button->Top, kButtons[i].stopLine, 15);
  }
  UpdateProfileButtons();
  // Up and Down move through the list, as its arrow buttons do; the focus goes
  // along the row below, left to right, and opens on "Select", which Enter
  // has always pressed.
  SetMenuFocus({MenuButtons[kBack], MenuButtons[kAdd], MenuButtons[kDelete], MenuButtons[kSelect]},
               ProfileCount > 0 ? MenuButtons[kSelect] : MenuButtons[kAdd]);
  ChooseLine = new TChooseLine(&OmegaSprite1);
  HighlightedProfile = CurrentProfile;
  MenuBackground =
      new TMenuScreen(&OmegaSprite1, 370, 680, 500, "scr_change", "scr_change", 255, true);
  AddSlide(MenuBackground->Y, 280, 15);
  ScreenFrameCount = 0;
  PlaySoundAlways("up");
}

void TForm1::UpdateProfileButtons() {
  const bool active[6] = {ProfileCount > 1, ProfileCount > 1,
                          ProfileCount<MaxProfiles, ProfileCount> 0, ProfileCount > 0,
                          ProfileCount > 0};
  for (int i = 0; i < 6; ++i) {
    if (TOmegaButton* button = MenuButtons[static_cast<std::size_t>(i)])
      button->Visible = active[i];
  }
}

void TForm1::SelectProfile() {
  CurrentProfile = HighlightedProfile;
  ApplyCurrentProfile();
  PlaySoundAlways("check1");
  RefreshRunningString();
}

void TForm1::FrameChangePlayerScreen() {
  if (KeysReleased[vk::Escape]) {
    KeysReleased[vk::Escape] = false;
    if (ProfileCount > 0) {
      PlaySoundAlways("check1");
      PlayerName = Profiles[static_cast<std::size_t>(CurrentProfile)].Name;
      SwitchScreen(gsChangePlayer, gsMainMenu);
      return;
    }
  }
  if (KeysReleased[vk::Return]) {
    KeysReleased[vk::Return] = false;
    const TOmegaControl* focused = GuiPage->Focused();
    if (focused != nullptr && focused != MenuButtons[kSelect] && focused->Visible) {
      OmegaGUI1.ActivateFocus(*GuiPage);
      return;
    }
    PlaySoundAlways("check2");
    if (ProfileCount > 0)
      SelectProfile();
    return;
  }
  if (FocusActivateKeys(false))
    return;
  if (ArrowStep(vk::Up)) {
    if (HighlightedProfile > 0)
      PlaySoundAlways("check2");
    MenuButtons[kUp]->OnClick();
    return;
  }
  if (ArrowStep(vk::Down)) {
    if (HighlightedProfile < ProfileCount - 1)
      PlaySoundAlways("check2");
    MenuButtons[kDown]->OnClick();
    return;
  }
  FocusArrowKeys(false, true);
  ProfileSlideStep();
  DrawProfileFrame([this] {
    const bool settled = ScreenFrameCount > kSlideFrames;
    for (int i = 0; i < 6; ++i) {
      const TOmegaButton* button = MenuButtons[static_cast<std::size_t>(i)];
      // The add button shows greyed from the start, the others once settled.
      if (button != nullptr && !button->Visible && (settled || i == kAdd)) {
        DrawPicture(OmegaImageList1, kButtons[i].picture, kButtons[i].left, kButtons[i].greyTop,
                    255, 2);
      }
    }
    if (!settled)
      return;
    for (int slot = 0; slot < ProfileCount; ++slot) {
      if (slot == CurrentProfile) {
        OmegaFont1.SetColor(255, 86, 86, 255);
      } else {
        OmegaFont1.SetColor(250, 250, 250, 255);
      }
      const std::string& name = Profiles[static_cast<std::size_t>(slot)].Name;
      OmegaFont1.TextOut(name, 575 - OmegaFont1.TextWidth(name) / 2, 351 + 15 * slot);
    }
  });
}

void TForm1::LeaveChangePlayerScreen() {
  SaveSettingsFile();
  FreeGuiPage();
  MarkDead(MenuBackground);
  MarkDead(ChooseLine);
  OmegaSprite1.Dead();
}
