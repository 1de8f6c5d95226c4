// The options: full screen (applied only by Apply), music and sound (at
// once), and a short free text. Cancel and Escape bring back every value the
// screen found on entry.
#include <algorithm>

#include "app/form.h"
#include "app/menu_sprites.h"
#include "platform/keys.h"

namespace {

constexpr int kApply = 0;
constexpr int kScreenMode = 1;
constexpr int kMusic = 2;
constexpr int kSound = 3;
constexpr int kCancel = 4;

}  // namespace

void TForm1::SetToggle(int entry, bool on) {
  if (TOmegaButton* toggle = MenuButtons.at(static_cast<std::size_t>(entry))) {
    toggle->SetTogglePicture(OmegaImageList1.Find(on ? "b_on" : "b_off"), 1);
  }
}

void TForm1::EnterOptionsScreen() {
  ClearKeysReleased();
  CurrentScreen = gsOptions;
  BuildGuiPage();
  AddSlide(
      AddMenuButton(kApply, OmegaImageList1, "b_apply", 860, 475, [this] { OptionsApply(); })->Left,
      460, 15);
  const std::function<void()> toggles[3] = {
      [this] {
        FullScreenChoice = !FullScreenChoice;
        PlaySound("check1");
        SetToggle(kScreenMode, FullScreenChoice);
      },
      [this] {
        MusicOn = !MusicOn;
        if (MusicOn) {
          Sound3D.PlayModule("menumusic");
        } else {
          Sound3D.StopModule("menumusic");
        }
        PlaySound("check1");
        SetToggle(kMusic, MusicOn);
      },
      [this] {
        SoundOn = !SoundOn;
        // Switching sound off is silent; switching it on clicks.
        PlaySound("check1");
        SetToggle(kSound, SoundOn);
      },
  };
  const int tops[3] = {331, 363, 395};
  const bool states[3] = {FullScreenChoice, MusicOn, SoundOn};
  for (int i = 0; i < 3; ++i) {
    TOmegaButton* toggle = GuiPage->AddButton();
    toggle->Name = std::to_string(kScreenMode + i);
    toggle->Left = 1036;
    toggle->Top = tops[i];
    toggle->OnClick = toggles[i];
    MenuButtons[static_cast<std::size_t>(kScreenMode + i)] = toggle;
    SetToggle(kScreenMode + i, states[i]);
    toggle->FocusImage = OmegaImageList1.Find("focus_toggle");
    AddSlide(toggle->Left, 636, 15);
  }
  AddSlide(AddMenuButton(kCancel, OmegaImageList1, "b_cancel", 1000, 475,
                         [this] { OptionsCancel(true); })
               ->Left,
           600, 15);

  OmegaBitmapFont1.Build("MathSoftText", 15, false, ' ', '~');
  OmegaBitmapFont1.SetColor(220, 220, 220, 255);
  NameEdit = GuiPage->AddEdit();
  NameEdit->CaretText.assign(1, '.');
  NameEdit->MaxLength = 12;
  NameEdit->TextInset = 3;
  NameEdit->Image = OmegaImageList1.Find("Edit");
  NameEdit->Frame = 0;
  if (NameEdit->Image != nullptr) {
    NameEdit->Width = NameEdit->Image->PatternWidth();
    NameEdit->Height = NameEdit->Image->PatternHeight();
  }
  NameEdit->Left = 984;
  NameEdit->Top = 429;
  NameEdit->OnClick = [this] { EditActive = true; };
  NameEdit->FocusImage = OmegaImageList1.Find("focus_edit");
  // A text stored with trailing "%" characters is shown, and kept, without them.
  while (!ExtraInfo.empty() && ExtraInfo.back() == '%')
    ExtraInfo.pop_back();
  NameEdit->Text = ExtraInfo;
  NameEdit->CaretPos = static_cast<int>(NameEdit->Text.size());
  AddSlide(NameEdit->Left, 584, 15);
  // Top to bottom, then Apply and Cancel in their row.
  SetMenuFocus({MenuButtons[kScreenMode], MenuButtons[kMusic], MenuButtons[kSound], NameEdit,
                MenuButtons[kApply], MenuButtons[kCancel]},
               MenuButtons[kScreenMode]);

  MenuBackground =
      new TMenuScreen(&OmegaSprite1, 770, 250, 500, "scr_opt", "scrOptions", 255, true);
  AddSlide(MenuBackground->X, 370, 15);
  ScreenFrameCount = 0;
  SavedSoundOn = SoundOn;
  SavedMusicOn = MusicOn;
  SavedExtraInfo = ExtraInfo;
  EditActive = false;
  PlaySoundAlways("up");
}

void TForm1::FrameOptionsScreen() {
  if (EditActive)
    CaretBlinkStep();
  if (KeysReleased[vk::Back]) {
    KeysReleased[vk::Back] = false;
    if (NameEdit != nullptr && !NameEdit->Text.empty()) {
      NameEdit->Text.pop_back();
      NameEdit->CaretPos = std::min(NameEdit->CaretPos, static_cast<int>(NameEdit->Text.size()));
    }
  }
  if (KeysReleased[vk::Escape]) {
    PlaySound("check2");
    KeysReleased[vk::Escape] = false;
    OptionsCancel(false);
    return;
  }
  if (FocusActivateKeys())
    return;
  FocusArrowKeys(true, true);
  if (ScreenFrameCount >= 0 && ScreenFrameCount <= 25)
    SlideStep();
  BeginMenuFrame();
  OmegaSprite1.Draw();
  OmegaSprite1.Move();
  OmegaGUI1.Draw();
  DrawMenuLightsAgain();
  DrawRunningString();
  EndMenuFrame();
}

void TForm1::OptionsApply() {
  if (NameEdit != nullptr)
    ExtraInfo = NameEdit->Text;
  LeaveScreen(gsOptions);
  if (FullScreenOn != FullScreenChoice)
    OmegaScreen1.ToggleFullScreen();
  PlaySound("check1");
  EnterScreen(gsMainMenu);
  FullScreenOn = FullScreenChoice;
}

void TForm1::OptionsCancel(bool withClick) {
  if (withClick)
    PlaySound("check1");
  FullScreenChoice = FullScreenOn;
  SoundOn = SavedSoundOn;
  if (SavedMusicOn != MusicOn) {
    if (MusicOn) {
      Sound3D.StopModule("menumusic");
    } else {
      Sound3D.PlayModule("menumusic");
    }
  }
  MusicOn = SavedMusicOn;
  ExtraInfo = SavedExtraInfo;
  LeaveScreen(gsOptions);
  EnterScreen(gsMainMenu);
}

void TForm1::LeaveOptionsScreen() {
  OmegaGUI1.ClearFocus(NameEdit);
  SaveSettingsFile();
  FreeGuiPage();
  MarkDead(MenuBackground);
  OmegaSprite1.Dead();
}
