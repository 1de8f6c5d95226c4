// The menu look shared by the menu screens: decorations and the star field.
#include "app/form.h"

#include <type_traits>

#include "app/menu_sprites.h"
#include "platform/random.h"

// Builds the menu's sprites on OmegaSprite1: three lights, six planets and the scrolling greeting;
// FreeMenuDecorations marks these same pointers dead.
void TForm1::CreateMenuDecorations() {
  // Only this light sits on screen, and it alone takes 0 as its last argument; the parked two take
  // 1.
  MenuLights[0] = new TLight(&OmegaSprite1, OmegaImageList1, 147, 310, 0);
  // The other two lights wait outside the 800-pixel-wide screen.
  MenuLights[1] = new TLight(&OmegaSprite1, OmegaImageList1, 1000, 565, 1);
  MenuLights[2] = new TLight(&OmegaSprite1, OmegaImageList1, 1000, 565, 1);
  // Each planet gets its slot index, and a centre of 200 plus Random(200) across and 300 plus
  // Random(100) down, so every build places them anew.
  for (int i = 0; i < 6; ++i) {
    const int centreX = 200 + Random(200);
    const int centreY = 300 + Random(100);
    MenuPlanets[static_cast<std::size_t>(i)] =
        new TMenuPlanet(&OmegaSprite1, OmegaImageList1, centreX, centreY, i);
  }
  // The greeting is built from the live fields as they are now; RefreshRunningString later
  // rebuilds it from the stored profile.
  RunningString = new TRunningString(&OmegaSprite1, GreetingText(), OmegaFont2);
}

std::string TForm1::GreetingText() const {
  std::string text = std::string(100, ' ') + "Hello, " + PlayerName + "!         Your score is  " +
                     std::to_string(Score);
  // Only an UnlockStage above 8 swaps the target for the completion note: stage 9 shows it, stage
  // 8 still shows the target score.
  if (UnlockStage > 8) {
    text += "           Game COMPLETE!!!    ";
  } else {
    text += "           Target score is:  " + std::to_string(TargetScore);
  }
  return text + "           Cars available: " + std::to_string(UnlockedCars) +
         "           Tracks available: " + std::to_string(UnlockedTracks) + CreditLine;
}

void TForm1::FreeMenuDecorations() {
  // Each slot is handed to MarkDead by reference; lights, planets and the greeting are all marked
  // before OmegaSprite1.Dead() runs.
  for (auto*& light : MenuLights)
    MarkDead(light);
  for (auto*& planet : MenuPlanets)
    MarkDead(planet);
  // The greeting goes with the rest: whoever makes the menus again makes a
  // new one, and an old one left behind would keep running unseen.
  MarkDead(RunningString);
  OmegaSprite1.Dead();
}

// Places each of the StarCount stars at random on the 800 by 600 screen, with a countdown from
// Random(250) and a level from Random(100); only a level above 50 is drawn.
void TForm1::SetUpStars() {
  for (int i = 0; i < StarCount; ++i) {
    const auto s = static_cast<std::size_t>(i);
    StarX[s] = static_cast<std::int16_t>(Random(800));
    StarY[s] = static_cast<std::int16_t>(Random(600));
    StarLife[s] = static_cast<std::uint8_t>(Random(250));
    StarLevel[s] = static_cast<std::uint8_t>(Random(100));
  }
}

// Two passes: the first renews every star whose countdown reached 0, the second draws the bright
// ones and counts every countdown down.
void TForm1::DrawStars() {
  for (int i = 0; i < StarCount; ++i) {
    const auto s = static_cast<std::size_t>(i);
    if (StarLife[s] == 0) {
      StarLife[s] = static_cast<std::uint8_t>(Random(50));
      // A renewed star flips between two levels: one at 70 drops to 10 and goes dark, one at 10
      // rises to 70 and shows, each with a fresh countdown from Random(50).
      StarLevel[s] = StarLevel[s] > 50 ? 10 : 70;
    }
  }
  for (int i = 0; i < StarCount; ++i) {
    const auto s = static_cast<std::size_t>(i);
    if (StarLevel[s] > 50)
      OmegaScreen1.PlotPoint(StarX[s], StarY[s], 100, 100, 200, 255);
    // A countdown of 0 wraps to 255: the star keeps its state for 256 frames.
    StarLife[s] = static_cast<std::uint8_t>(StarLife[s] - 1);
  }
}

TOmegaGUIList* TForm1::BuildGuiPage() {
  GuiPage = OmegaGUI1.AddPage("GUI2");
  // Every button slot is cleared, so no slot still points at a button of an earlier page.
  MenuButtons.fill(nullptr);
  return GuiPage;
}

TOmegaButton* TForm1::AddMenuButton(int entry, const TOmegaImageList& pictures,
                                    const std::string& picture, int left, int top,
                                    std::function<void()> handler) {
  TOmegaButton* button = AddPageButton(pictures, picture, left, top, std::move(handler));
  button->Name = std::to_string(entry);
  // at() throws std::out_of_range for an entry beyond MenuButtons; the Name becomes the entry as
  // text, e.g. entry 3 gives "3", replacing the picture name AddPageButton set.
  MenuButtons.at(static_cast<std::size_t>(entry)) = button;
  return button;
}

// Adds a captionless picture button to the current GuiPage, so BuildGuiPage must have run first.
TOmegaButton* TForm1::AddPageButton(const TOmegaImageList& pictures, const std::string& picture,
                                    int left, int top, std::function<void()> handler) {
  TOmegaButton* button = GuiPage->AddButton();
  button->Name = picture;
  button->Caption.clear();
  button->SetPicture(pictures.Find(picture), 0, 1);
  button->Left = left;
  button->Top = top;
  button->OnClick = std::move(handler);
  return button;
}

// The slide keeps the coordinate's address, so the int or float must outlive slides_: SlideStep
// writes through it every frame.
void TForm1::AddSlide(int& coordinate, int target, int step) {
  slides_.push_back(TSlide{&coordinate, target, step});
}

void TForm1::AddSlide(float& coordinate, int target, int step) {
  slides_.push_back(TSlide{&coordinate, target, step});
}

void TForm1::SlideStep() {
  // Beyond the target the element moves by its step; otherwise it sits on
  // the target. A distance that is not a multiple of the step overshoots for
  // one frame and is then set back.
  for (const TSlide& slide : slides_) {
    // std::visit picks the int or float branch by what the slide holds, and target and step are
    // converted to that type; e.g. 107 with target 100 and step 5 goes 102, 97, then 100. A
    // coordinate below its target jumps straight to it.
    std::visit(
        [&slide](auto* coordinate) {
          using T = std::remove_pointer_t<decltype(coordinate)>;
          if (*coordinate > static_cast<T>(slide.target)) {
            *coordinate -= static_cast<T>(slide.step);
          } else {
            *coordinate = static_cast<T>(slide.target);
          }
        },
        slide.coordinate);
  }
}

void TForm1::DrawPicture(const TOmegaImageList& pictures, const std::string& name, int x, int y,
                         int alpha, int frame) {
  // This method takes alpha before frame; drawMenuPicture takes frame before alpha.
  drawMenuPicture(pictures, name, x, y, frame, alpha);
}

// Opens a menu frame: clear, begin the scene, draw the "mainback" background, then the stars if
// asked; EndMenuFrame must close it.
void TForm1::BeginMenuFrame(bool stars) {
  OmegaScreen1.Clear(0, 0, 0, 0);
  OmegaScreen1.BeginScene();
  DrawPicture(OmegaImageList1, "mainback", 0, 0);
  if (stars)
    DrawStars();
}

// Like BeginMenuFrame without background or stars; EndMenuFrame closes it too.
void TForm1::BeginBlankFrame() {
  OmegaScreen1.Clear(0, 0, 0, 0);
  OmegaScreen1.BeginScene();
}

void TForm1::DrawMenuLightsAgain() {
  for (TLight* light : MenuLights) {
    if (light != nullptr)
      light->Draw();
  }
}

void TForm1::DrawRunningString() {
  if (RunningString != nullptr)
    OmegaFont2.TextOut(RunningString->VisibleText, 70, 8);
}

void TForm1::EndMenuFrame() {
  // The pointer is drawn last so it lies over everything else drawn this frame.
  if (GameCursor != nullptr)
    GameCursor->Draw();
  OmegaScreen1.EndScene();
  OmegaScreen1.Present();
}

void TForm1::StepPointer() {
  if (GameCursor != nullptr)
    GameCursor->Move();
}

void TForm1::SetMenuFonts() {
  OmegaFont1.SetFont("Arial Black", 10);
  OmegaFont1.SetColor(255, 255, 255, 255);
  OmegaFont2.SetFont("Arial Black", 8);
  OmegaFont2.SetColor(255, 255, 255, 255);
  OmegaFont3.SetFont("Arial Black", 23);
  OmegaFont3.SetColor(167, 9, 24, 255);
}

TOmegaSlider* TForm1::AddSlider(int left, int top, int width, int height, int maximum, int value,
                                std::function<void(int)> changed) {
  TOmegaSlider* slider = GuiPage->AddSlider();
  slider->Screen = &OmegaScreen1;
  slider->Left = left;
  slider->Top = top;
  slider->Width = width;
  slider->Height = height;
  slider->Maximum = maximum;
  // OnChange is set only after SetValue, so setting the starting value cannot reach the new
  // handler.
  slider->SetValue(value);
  slider->OnChange = std::move(changed);
  return slider;
}

TOmegaEdit* TForm1::AddEditBox(const TEditBoxLook& look) {
  // The bitmap font is rebuilt for the characters from space to tilde, in the look's size and
  // grey.
  OmegaBitmapFont1.Build("MathSoftText", look.FontSize, false, ' ', '~');
  OmegaBitmapFont1.SetColor(look.FontGrey, look.FontGrey, look.FontGrey, 255);
  // NameEdit holds only the latest edit box; a later call replaces the pointer.
  NameEdit = GuiPage->AddEdit();
  NameEdit->Image = OmegaImageList1.Find(look.Picture);
  NameEdit->Frame = 0;
  // Without the picture the box keeps whatever size AddEdit gave it.
  if (NameEdit->Image != nullptr) {
    NameEdit->Width = NameEdit->Image->PatternWidth();
    NameEdit->Height = NameEdit->Image->PatternHeight();
  }
  NameEdit->MaxLength = look.MaxLength;
  NameEdit->CaretText.assign(1, '.');
  NameEdit->TextInset = 3;
  NameEdit->Left = look.Left;
  NameEdit->Top = look.Top;
  // A click only marks editing active; FocusEditBox calls this handler itself, so focusing sets
  // EditActive too.
  NameEdit->OnClick = [this] { EditActive = true; };
  if (!look.FocusPicture.empty())
    NameEdit->FocusImage = OmegaImageList1.Find(look.FocusPicture);
  // Editing starts inactive until a click or FocusEditBox.
  EditActive = false;
  return NameEdit;
}

void TForm1::FocusEditBox() {
  if (NameEdit == nullptr)
    return;
  OmegaGUI1.SetFocus(NameEdit);
  NameEdit->OnClick();
}

void TForm1::ReleaseEditBox() {
  OmegaGUI1.ClearFocus(NameEdit);
}

void TForm1::CaretBlinkStep() {
  if (NameEdit == nullptr)
    return;
  // Called each frame: the caret is kept at the end of the text.
  NameEdit->CaretPos = static_cast<int>(NameEdit->Text.size());
  // With the count running from 1: at 31 the caret is hidden (62 hides it again), at 63 it becomes
  // "_" and the count restarts at 1 after the increment, so about 32 frames hidden and 31 shown
  // per cycle.
  if (CaretBlinkCount % 31 == 0) {
    NameEdit->CaretText.clear();
  } else if (CaretBlinkCount % 63 == 0) {
    NameEdit->CaretText.assign(1, '_');
    CaretBlinkCount = 0;
  }
  ++CaretBlinkCount;
}

void TForm1::DrawGuiPage() {
  OmegaGUI1.Draw();
}
