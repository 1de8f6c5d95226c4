// What the profile screens share: the name box with its blinking caret and
// the slide that brings panel and controls up from below.
#include <algorithm>

#include "app/form.h"
#include "app/menu_sprites.h"
#include "platform/keys.h"
#include "platform/random.h"
#include "players/choose_line.h"

namespace {

// The panels and controls of these screens rise 15 pixels a frame for 27
// frames and come to rest 5 pixels above their stop lines.
constexpr int kSlideStep = 15;
// At 15 pixels a frame, 27 frames move each part 405 pixels: the name box from 811 to 406, the OK
// button from 880 to 475, the background from 680 to 275.
constexpr int kSlideFrames = 27;

}  // namespace

// The highlight starts on the first row, at a random brightness, with Alpha rising.
TChooseLine::TChooseLine(TOmegaSprite* engine) : TSprite(engine) {
  SetImage(Form1->OmegaImageList1.Find("chooseline"));
  Name = "chooseline";
  PatternIndex = 0;
  X = 430;
  Y = 352;
  SetZ(610);
  Alpha = 100 + Random(100);
  AlphaStep = 5;
}

// Alpha climbs by 5 a frame until it reaches 250 or more, then falls by 5 until it is 100 or less;
// on the frame where the direction turns, Alpha is left unchanged.
void TChooseLine::Move() {
  // Rows are 15 pixels apart from 352, so with profile 2 highlighted the line sits at 382.
  Y = static_cast<float>(352 + 15 * Form1->HighlightedProfile);
  if (AlphaStep > 0) {
    if (Alpha >= 250) {
      AlphaStep = -5;
    } else {
      Alpha += AlphaStep;
    }
  } else if (Alpha <= 100) {
    AlphaStep = 5;
  } else {
    Alpha += AlphaStep;
  }
}

void TForm1::BuildNameEdit(int left, int top, int stopLine) {
  OmegaBitmapFont1.Build("MathSoftText", 17, false, ' ', '~');
  OmegaBitmapFont1.SetColor(255, 255, 255, 255);
  NameEdit = GuiPage->AddEdit();
  NameEdit->Image = OmegaImageList1.Find("e_name");
  if (NameEdit->Image != nullptr) {
    NameEdit->Width = NameEdit->Image->PatternWidth();
    NameEdit->Height = NameEdit->Image->PatternHeight();
  }
  NameEdit->MaxLength = static_cast<int>(MaxNameLength);
  NameEdit->CaretText.assign(1, '.');
  NameEdit->TextInset = 3;
  NameEdit->Left = left;
  NameEdit->Top = top;
  NameEdit->OnClick = [this] { EditActive = true; };
  AddSlide(NameEdit->Top, stopLine, kSlideStep);
  // The box is clicked once at once, so typing goes straight into it.
  OmegaGUI1.SetFocus(NameEdit);
  NameEdit->OnClick();
}

// Backspace is taken from KeysReleased and its flag cleared, so one release deletes one character.
// The caret then goes to the end, since only the last character can have gone.
void TForm1::NameEditFrame() {
  if (NameEdit == nullptr)
    return;
  CaretBlinkStep();
  if (KeysReleased[vk::Back]) {
    KeysReleased[vk::Back] = false;
    if (!NameEdit->Text.empty())
      NameEdit->Text.pop_back();
    NameEdit->CaretPos = static_cast<int>(NameEdit->Text.size());
  }
  // The OK button works only for a name with something besides spaces.
  if (MenuButtons[0] != nullptr)
    MenuButtons[0]->Visible = NameConfirmable();
}

bool TForm1::NameConfirmable() const {
  return NameEdit != nullptr && nameCanBeConfirmed(NameEdit->Text);
}

// The counter keeps going past kSlideFrames, so once the slide is over it still tells how long the
// screen has shown; the new-player overlay reads it.
void TForm1::ProfileSlideStep() {
  if (ScreenFrameCount >= 0 && ScreenFrameCount < kSlideFrames)
    SlideStep();
  ++ScreenFrameCount;
}

// The overlay is drawn after the GUI, so it lies over the buttons.
void TForm1::DrawProfileFrame(const std::function<void()>& overlay) {
  BeginMenuFrame();
  OmegaSprite1.Move();
  OmegaSprite1.Draw();
  OmegaGUI1.Draw();
  if (overlay)
    overlay();
  EndMenuFrame();
}

void TForm1::EnterEnterNameScreen() {
  ClearKeysReleased();
  CurrentScreen = gsEnterName;
  BuildGuiPage();
  TOmegaButton* ok =
      AddMenuButton(0, OmegaImageList1, "b_ok", 530, 880, [this] { ConfirmFirstName(); });
  AddSlide(ok->Top, 480, kSlideStep);
  BuildNameEdit(457, 811, 411);
  // Trailing "%" characters are dropped before the cut to MaxNameLength, so "Ann%%" shows as
  // "Ann".
  std::string name = PlayerName;
  while (!name.empty() && name.back() == '%')
    name.pop_back();
  NameEdit->Text = name.substr(0, MaxNameLength);
  ok->Visible = NameConfirmable();
  MenuBackground =
      new TMenuScreen(&OmegaSprite1, 370, 680, 500, "scr_entername", "scr_NAMEenter", 255, true);
  AddSlide(MenuBackground->Y, 280, kSlideStep);
  ScreenFrameCount = 0;
  PlaySoundAlways("up");
}

void TForm1::ConfirmFirstName() {
  if (!NameConfirmable())
    return;
  const std::string name = nameFromEdit(NameEdit->Text);
  // The table restarts with this one profile: slot 0 is reset and the count set to one, whatever
  // the table held before.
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
  // Return is consumed either way; on a name of only spaces it does nothing. After confirming, the
  // frame ends without drawing.
  if (KeysReleased[vk::Return]) {
    KeysReleased[vk::Return] = false;
    if (NameConfirmable()) {
      ConfirmFirstName();
      return;
    }
  }
  ProfileSlideStep();
  DrawProfileFrame([this] {
    // While the OK button is hidden, its picture is drawn near its resting place instead.
    if (!NameConfirmable())
      DrawPicture(OmegaImageList1, "b_ok", 530, 478, 255, 2);
  });
}

void TForm1::EnterNewPlayerScreen() {
  ClearKeysReleased();
  CurrentScreen = gsNewPlayer;
  BuildGuiPage();
  TOmegaButton* ok =
      AddMenuButton(0, OmegaImageList1, "b_ok", 530, 880, [this] { ConfirmNewPlayer(); });
  AddSlide(ok->Top, 480, kSlideStep);
  BuildNameEdit(457, 811, 411);
  ok->Visible = false;  // the box starts empty
  MenuBackground =
      new TMenuScreen(&OmegaSprite1, 370, 680, 500, "scr_entername", "scr_entername", 255, true);
  AddSlide(MenuBackground->Y, 280, kSlideStep);
  ScreenFrameCount = 0;
  PlaySoundAlways("up");
}

void TForm1::ConfirmNewPlayer() {
  if (!NameConfirmable())
    return;
  // With all ten slots in use, addProfile fails and the screen stays as it is.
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
  // Escape leaves for the change-player screen without adding a profile.
  if (KeysReleased[vk::Escape]) {
    KeysReleased[vk::Escape] = false;
    SwitchScreen(gsNewPlayer, gsChangePlayer);
    return;
  }
  ProfileSlideStep();
  DrawProfileFrame([this] {
    // The b_add picture waits until the slide has ended, once ScreenFrameCount has passed 27.
    if (!NameConfirmable() && ScreenFrameCount > kSlideFrames) {
      DrawPicture(OmegaImageList1, "b_add", 530, 475, 255, 2);
    }
  });
}
