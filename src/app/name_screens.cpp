// What the profile screens share: the name box with its blinking caret and
// the slide that brings panel and controls up from below.
#include <algorithm>

#include "app/choose_line.h"
#include "app/form.h"
#include "app/menu_sprites.h"
#include "app/profile_slide.h"
#include "platform/keys.h"
#include "platform/random.h"
#include "players/name_letters.h"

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

void TChooseLine::Move() {
  // Rows are 15 pixels apart from y 352, so profile 2 puts the line at 382.
  Y = static_cast<float>(352 + 15 * Form1->HighlightedProfile);
  // Alpha moves 5 a frame and turns only once it is past a bound: from 248 it goes to 253 before
  // falling, and from 102 it goes to 97 before rising.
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
  // The box's Top rises from top towards stopLine with the shared profile slide.
  AddSlide(NameEdit->Top, stopLine, ProfileSlideRise);
  // The box is clicked once at once, so typing goes straight into it.
  OmegaGUI1.SetFocus(NameEdit);
  // Calling OnClick directly sets EditActive just as a click would.
  NameEdit->OnClick();
}

void TForm1::NameEditFrame() {
  if (NameEdit == nullptr)
    return;
  CaretBlinkStep();
  // Backspace acts on its release, and clearing the flag keeps one release from deleting twice.
  if (KeysReleased[vk::Back]) {
    KeysReleased[vk::Back] = false;
    if (!NameEdit->Text.empty())
      NameEdit->Text.pop_back();
    NameEdit->CaretPos = static_cast<int>(NameEdit->Text.size());
  }
  std::string name = NameEdit->Text;
  // The arrows build the name on a copy, and the box, caret and sound change only if the copy
  // differs.
  if (ArrowStep(vk::Up))
    name = turnLastLetter(name, 1);
  if (ArrowStep(vk::Down))
    name = turnLastLetter(name, -1);
  if (ArrowStep(vk::Right))
    name = addNameLetter(name);
  if (ArrowStep(vk::Left) && !name.empty())
    name.pop_back();
  if (name != NameEdit->Text) {
    NameEdit->Text = name;
    NameEdit->CaretPos = static_cast<int>(name.size());
    PlaySound("check1");
  }
  // The OK button works only for a name with something besides spaces.
  if (MenuButtons[0] != nullptr)
    MenuButtons[0]->Visible = NameConfirmable();
}

bool TForm1::NameConfirmable() const {
  return NameEdit != nullptr && nameCanBeConfirmed(NameEdit->Text);
}

void TForm1::ProfileSlideStep() {
  // A negative ScreenFrameCount delays the slide, which moves only on counts 0 to 26, 405 pixels
  // in all.
  if (ScreenFrameCount >= 0 && ScreenFrameCount < ProfileSlideFrames)
    SlideStep();
  ++ScreenFrameCount;
}

void TForm1::DrawProfileFrame(const std::function<void()>& overlay) {
  BeginMenuFrame();
  // Sprites are drawn before the GUI so the controls sit over the panels, and the overlay comes
  // last, over both.
  OmegaSprite1.Move();
  OmegaSprite1.Draw();
  OmegaGUI1.Draw();
  if (overlay)
    overlay();
  EndMenuFrame();
}
