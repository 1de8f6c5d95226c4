/*
 * Draws the controls and routes pointer, key and text events to the GUI's pages. Pages sit in
 * pages_ back to front. controlAt searches them front to back, so the frontmost visible control on
 * a page that takes input is hit, and a modal page narrows that to itself. MouseDown records
 * pressed_, MouseMove drags a held slider or moves a page's focus, and MouseUp fires OnClick only
 * when the button is released over the pressed control. The GUI's focused_ edit box, which
 * receives typing, is separate from each page's focused_ control, which carries the keyboard
 * highlight; FreePage clears pressed_, focused_ and modal_ before the page's controls are
 * destroyed.
 */
#include "platform/gui.h"

#include <algorithm>

#include "platform/font.h"
#include "platform/image_list.h"
#include "platform/screen.h"

void TOmegaButton::SetPicture(TOmegaImage* image, int normalFrame, int overFrame) {
  NormalImage = image;
  NormalFrame = normalFrame;
  OverImage = image;
  OverFrame = overFrame;
  // A null picture leaves a 0 x 0 button, which Contains never matches.
  Width = image != nullptr ? image->PatternWidth() : 0;
  Height = image != nullptr ? image->PatternHeight() : 0;
}

void TOmegaButton::SetTogglePicture(TOmegaImage* image, int frame) {
  NormalImage = image;
  NormalFrame = frame;
  // With OverImage null, draw always uses NormalImage; OverFrame is left as it was.
  OverImage = nullptr;
  Width = image != nullptr ? image->PatternWidth() : 0;
  Height = image != nullptr ? image->PatternHeight() : 0;
}

void TOmegaButton::draw(const TOmegaGUI& gui, bool highlighted, bool pressed) const {
  // The over frame shows only while highlighted and not held down, and never for a toggle.
  const bool over = highlighted && !pressed && OverImage != nullptr;
  const TOmegaImage* image = over ? OverImage : NormalImage;
  if (image != nullptr) {
    image->Draw(over ? OverFrame : NormalFrame, static_cast<float>(Left), static_cast<float>(Top));
  }
  if (!Caption.empty() && gui.Font() != nullptr) {
    const TOmegaBitmapFont& font = *gui.Font();
    // Centres the caption: Width 100 and a text 40 wide give x = Left + 30. A caption wider than
    // the button starts left of Left.
    font.TextOut(Caption, Left + (Width - font.TextWidth(Caption)) / 2,
                 Top + (Height - font.TextHeight()) / 2);
  }
}

void TOmegaEdit::Type(const std::string& text, const TOmegaBitmapFont* font) {
  for (char c : text) {
    // With no AllowedChars, a character passes only when a font is given and has it, so a null
    // font then lets nothing through.
    const bool allowed = AllowedChars.empty() ? (font != nullptr && font->Has(c))
                                              : AllowedChars.find(c) != std::string::npos;
    if (!allowed)
      continue;
    // A full box drops the rest of the text, while a disallowed character is only skipped. A
    // MaxLength of 0 or below sets no limit.
    if (MaxLength > 0 && static_cast<int>(Text.size()) >= MaxLength)
      return;
    // CaretPos may lie outside the text. It is clamped so the insert stays in range, then set just
    // after the new character: Text "ab" with CaretPos 5 inserts at 2 and leaves the caret at 3.
    const auto at =
        static_cast<std::size_t>(std::clamp(CaretPos, 0, static_cast<int>(Text.size())));
    Text.insert(at, 1, c);
    CaretPos = static_cast<int>(at) + 1;
  }
}

void TOmegaEdit::DeleteAtCaret() {
  // Removes the character after the caret and leaves the caret where it is; a caret at the end or
  // below 0 changes nothing.
  if (CaretPos >= 0 && CaretPos < static_cast<int>(Text.size())) {
    Text.erase(static_cast<std::size_t>(CaretPos), 1);
  }
}

void TOmegaEdit::draw(const TOmegaGUI& gui, bool, bool) const {
  if (Image != nullptr)
    Image->Draw(Frame, static_cast<float>(Left), static_cast<float>(Top));
  const TOmegaBitmapFont* font = gui.Font();
  if (font == nullptr)
    return;
  const int textTop = Top + (Height - font->TextHeight()) / 2;
  font->TextOut(Text, Left + TextInset, textTop);
  if (Focused) {
    const auto at =
        static_cast<std::size_t>(std::clamp(CaretPos, 0, static_cast<int>(Text.size())));
    // The caret stands at the width of the text before it: "abc" with the caret at 1 puts it at
    // Left + TextInset + the width of "a".
    font->TextOut(CaretText, Left + TextInset + font->TextWidth(Text.substr(0, at)), textTop);
  }
}

bool TOmegaSlider::SetValue(int value) {
  // The comparison comes after the clamp, so pushing past an end reports no change: with Maximum
  // 10 and the level at 10, SetValue(12) returns false without calling OnChange.
  value = std::clamp(value, 0, Maximum);
  if (value == value_)
    return false;
  value_ = value;
  if (OnChange)
    OnChange(value_);
  return true;
}

// The knob's middle runs from half a knob inside the left end to half a knob
// inside the right end.
int TOmegaSlider::KnobCentre(int value) const {
  const int travel = std::max(Width - KnobWidth, 0);
  // Width 110 gives travel 100; with Maximum 10, level 3 stands at Left + 5 + 30. A Maximum of 0
  // keeps the knob at the left end.
  return Left + KnobWidth / 2 + (Maximum > 0 ? travel * value / Maximum : 0);
}

int TOmegaSlider::ValueAt(int x) const {
  const int travel = Width - KnobWidth;
  if (travel <= 0 || Maximum <= 0)
    return 0;
  const int along = std::clamp(x - (Left + KnobWidth / 2), 0, travel);
  // Adding travel / 2 rounds to the nearest level: with travel 100 and Maximum 10, along 34 gives
  // 3 and along 36 gives 4.
  return (along * Maximum + travel / 2) / travel;
}

namespace {

struct Colour {
  int r, g, b, a;
};

void fill(TOmegaScreen& screen, int x, int y, int w, int h, Colour c) {
  screen.FillRect(x, y, w, h, c.r, c.g, c.b, c.a);
}

// A rectangle's one-pixel edge.
void frame(TOmegaScreen& screen, int x, int y, int w, int h, Colour c) {
  fill(screen, x, y, w, 1, c);
  fill(screen, x, y + h - 1, w, 1, c);
  // The top and bottom rows span the full width, so the side columns cover only the rows between
  // them.
  fill(screen, x, y + 1, 1, h - 2, c);
  fill(screen, x + w - 1, y + 1, 1, h - 2, c);
}

}  // namespace

// The menus' colours: the panels' inset and edge, the buttons' blue plate at
// rest and their warm glow under the pointer.
void TOmegaSlider::draw(const TOmegaGUI&, bool highlighted, bool) const {
  if (Screen == nullptr || Width <= 0 || Height <= 0)
    return;
  TOmegaScreen& screen = *Screen;
  const Colour inset{6, 10, 34, 150};
  const Colour edge = highlighted ? Colour{255, 177, 59, 230} : Colour{92, 124, 255, 200};
  const Colour filled = highlighted ? Colour{255, 154, 31, 235} : Colour{92, 124, 255, 220};
  const Colour shine = highlighted ? Colour{255, 226, 122, 160} : Colour{185, 200, 255, 110};
  const Colour notch{143, 166, 240, 150};
  const Colour knob = highlighted ? Colour{255, 226, 122, 255} : Colour{223, 231, 255, 255};
  const Colour knobEdge = highlighted ? Colour{42, 13, 5, 255} : Colour{11, 16, 48, 255};

  // The groove is at most 8 pixels tall and is centred vertically in the control.
  const int grooveHeight = std::min(8, Height);
  const int grooveTop = Top + (Height - grooveHeight) / 2;
  // The groove reaches 2 pixels past the knob's travel at each end; with KnobWidth 10 it runs from
  // Left + 3 to Left + Width - 3.
  const int left = Left + KnobWidth / 2 - 2;
  const int right = Left + Width - KnobWidth / 2 + 2;
  fill(screen, left, grooveTop, right - left, grooveHeight, inset);
  frame(screen, left, grooveTop, right - left, grooveHeight, edge);
  const int knobCentre = KnobCentre(value_);
  // At level 0 nothing is filled. Otherwise the fill runs from just inside the left edge to the
  // knob's middle, and its top half is overlaid with the shine.
  if (value_ > 0) {
    fill(screen, left + 1, grooveTop + 1, knobCentre - left - 1, grooveHeight - 2, filled);
    fill(screen, left + 1, grooveTop + 1, knobCentre - left - 1, (grooveHeight - 2) / 2, shine);
  }
  // Notches go under the groove for the inner levels only, not at 0 or at Maximum.
  for (int level = 1; level < Maximum; ++level)
    fill(screen, KnobCentre(level), grooveTop + grooveHeight, 1, 3, notch);
  const int knobLeft = knobCentre - KnobWidth / 2;
  // The knob fills the control's full height and is painted after the groove, so it covers it.
  fill(screen, knobLeft, Top, KnobWidth, Height, knob);
  frame(screen, knobLeft, Top, KnobWidth, Height, knobEdge);
  fill(screen, knobLeft + 2, Top + 2, KnobWidth - 4, Height / 3, Colour{255, 255, 255, 120});
}

TOmegaButton* TOmegaGUIList::AddButton() {
  // The page's vector owns the control through a unique_ptr, and moving the pointer does not move
  // the control, so the raw pointer stays valid until the page is freed.
  auto button = std::make_unique<TOmegaButton>();
  TOmegaButton* raw = button.get();
  controls_.push_back(std::move(button));
  return raw;
}

TOmegaEdit* TOmegaGUIList::AddEdit() {
  auto edit = std::make_unique<TOmegaEdit>();
  TOmegaEdit* raw = edit.get();
  controls_.push_back(std::move(edit));
  return raw;
}

TOmegaSlider* TOmegaGUIList::AddSlider() {
  auto slider = std::make_unique<TOmegaSlider>();
  TOmegaSlider* raw = slider.get();
  controls_.push_back(std::move(slider));
  return raw;
}

void TOmegaGUIList::SetFocusOrder(std::vector<TOmegaControl*> order, TOmegaControl* first) {
  // Clearing first means a `first` outside the new order leaves no focus rather than the old one.
  focusOrder_ = std::move(order);
  focused_ = nullptr;
  SetFocused(first);
}

bool TOmegaGUIList::InFocusOrder(const TOmegaControl* control) const {
  return control != nullptr &&
         std::find(focusOrder_.begin(), focusOrder_.end(), control) != focusOrder_.end();
}

void TOmegaGUIList::SetFocused(TOmegaControl* control) {
  // A null control, or one outside the order, clears the page's focus.
  focused_ = InFocusOrder(control) ? control : nullptr;
}

TOmegaGUIList* TOmegaGUI::AddPage(const std::string& name) {
  pages_.push_back(std::make_unique<TOmegaGUIList>(name));
  return pages_.back().get();
}

void TOmegaGUI::FreePage(TOmegaGUIList* page) {
  if (page == nullptr)
    return;
  // Clears pressed_ and focused_ before the erase destroys the controls they may point to.
  for (const auto& control : page->controls_) {
    if (control.get() == pressed_)
      pressed_ = nullptr;
    if (control.get() == focused_)
      focused_ = nullptr;
  }
  if (page == modal_)
    modal_ = nullptr;
  pages_.erase(std::remove_if(pages_.begin(), pages_.end(),
                              [page](const auto& p) { return p.get() == page; }),
               pages_.end());
}

void TOmegaGUI::drawControls(const TOmegaGUIList& page, const TOmegaControl* over) const {
  // On a page with a focus, the highlight is the focus's, which the pointer
  // takes along as it moves; a control outside the order still lights up
  // under the pointer.
  const TOmegaControl* focused = takesInput(page) ? page.focused_ : nullptr;
  // Controls are drawn in the order they were added, so later ones paint over earlier ones.
  for (const auto& control : page.controls_) {
    if (!control->Visible)
      continue;
    const bool pointerOver = control.get() == over;
    // A control in the focus order lights up only through the focus; one outside the order lights
    // up under the pointer.
    const bool highlighted =
        control.get() == focused || (pointerOver && !page.InFocusOrder(control.get()));
    // A control draws as pressed only while the button is held and the pointer is still over the
    // control it was pressed on.
    control->draw(*this, highlighted, pointerOver && buttonDown_ && pressed_ == control.get());
    if (control.get() == focused && control->FocusImage != nullptr) {
      const TOmegaImage& ring = *control->FocusImage;
      // The ring is centred on the control the same way a caption is.
      ring.Draw(0, static_cast<float>(control->Left + (control->Width - ring.PatternWidth()) / 2),
                static_cast<float>(control->Top + (control->Height - ring.PatternHeight()) / 2));
    }
  }
}

void TOmegaGUI::Draw() const {
  // controlAt skips pages that take no input, so under a modal page the controls below never light
  // up under the pointer.
  const TOmegaControl* over = controlAt(mouseX_, mouseY_);
  for (const auto& page : pages_) {
    if (page->Visible)
      drawControls(*page, over);
  }
}

void TOmegaGUI::DrawPage(const TOmegaGUIList* page) const {
  if (page != nullptr)
    drawControls(*page, controlAt(mouseX_, mouseY_));
}

bool TOmegaGUI::takesInput(const TOmegaGUIList& page) const {
  return modal_ == nullptr || modal_ == &page;
}

TOmegaControl* TOmegaGUI::controlAt(int x, int y) const {
  // Reverse order puts the last page added, and the last control added on it, on top.
  for (auto page = pages_.rbegin(); page != pages_.rend(); ++page) {
    if (!(*page)->Visible || !takesInput(**page))
      continue;
    const auto& controls = (*page)->controls_;
    for (auto control = controls.rbegin(); control != controls.rend(); ++control) {
      if ((*control)->Visible && (*control)->Contains(x, y))
        return control->get();
    }
  }
  return nullptr;
}

TOmegaGUIList* TOmegaGUI::pageOf(const TOmegaControl* control) const {
  for (const auto& page : pages_) {
    for (const auto& c : page->controls_) {
      if (c.get() == control)
        return page.get();
    }
  }
  return nullptr;
}

// Whether a page that takes input holds the control.
bool TOmegaGUI::owns(const TOmegaControl* control) const {
  // Typing, deletes and slider drags check this, so they stop reaching controls on pages behind a
  // modal page.
  for (const auto& page : pages_) {
    if (!takesInput(*page))
      continue;
    for (const auto& c : page->controls_) {
      if (c.get() == control)
        return true;
    }
  }
  return false;
}

void TOmegaGUI::MouseMove(int x, int y) {
  const bool moved = x != mouseX_ || y != mouseY_;
  mouseX_ = x;
  mouseY_ = y;
  // A slider being dragged keeps the focus, wherever the pointer goes.
  if (auto* slider = dynamic_cast<TOmegaSlider*>(pressed_); slider != nullptr && buttonDown_) {
    if (owns(slider))
      slider->SetValue(slider->ValueAt(x));
    return;
  }
  // Only a pointer that moves takes the focus: buttons sliding in under a
  // pointer at rest leave it where the keys have put it. An edit box's ring
  // says that typing goes there, which takes a click, not a pointer passing.
  if (!moved)
    return;
  TOmegaControl* control = controlAt(x, y);
  // An edit box takes the focus from a click, not from a pointer passing over it.
  if (dynamic_cast<TOmegaEdit*>(control) != nullptr)
    return;
  // A pointer over nothing, or over a control outside every focus order, leaves the focus where it
  // was.
  if (TOmegaGUIList* page = pageOf(control); page != nullptr && page->InFocusOrder(control))
    page->focused_ = control;
}

bool TOmegaGUI::MoveFocus(TOmegaGUIList& page, platform::FocusMove move) {
  if (!takesInput(page))
    return false;
  std::vector<platform::FocusStop> stops;
  // current stays -1 when the page has no focus in its order.
  int current = -1;
  for (const TOmegaControl* control : page.focusOrder_) {
    if (control == page.focused_)
      current = static_cast<int>(stops.size());
    // Hidden controls are still added, with their Visible flag, so each stop's index matches
    // focusOrder_.
    stops.push_back(
        {control->Left, control->Top, control->Width, control->Height, control->Visible});
  }
  const int next = platform::moveFocus(stops, current, move);
  // When the focus does not move, or there is nowhere to go, the focus stays and the call returns
  // false.
  if (next == current || next < 0)
    return false;
  TOmegaControl* from = page.focused_;
  page.focused_ = page.focusOrder_[static_cast<std::size_t>(next)];
  // Leaving an edit box stops its typing.
  if (auto* edit = dynamic_cast<TOmegaEdit*>(from))
    ClearFocus(edit);
  // Arriving on an edit box gives it the typing, as a click would, and also runs its OnClick if it
  // has one.
  if (dynamic_cast<TOmegaEdit*>(page.focused_) != nullptr)
    ActivateFocus(page);
  return true;
}

bool TOmegaGUI::ActivateFocus(TOmegaGUIList& page) {
  TOmegaControl* control = page.focused_;
  if (control == nullptr || !control->Visible || !takesInput(page))
    return false;
  if (auto* edit = dynamic_cast<TOmegaEdit*>(control))
    SetFocus(edit);
  if (control->OnClick) {
    // The handler runs through a copy because it may free the page and this control.
    std::function<void()> handler = control->OnClick;
    handler();
  }
  return true;
}

bool TOmegaGUI::StepFocused(TOmegaGUIList& page, int levels) {
  auto* slider = dynamic_cast<TOmegaSlider*>(page.focused_);
  if (slider == nullptr || !slider->Visible || !takesInput(page))
    return false;
  // SetValue clamps, so the call returns true even when the slider is already at its end.
  slider->SetValue(slider->Value() + levels);
  return true;
}

void TOmegaGUI::MouseDown(int x, int y) {
  // Updates the position, and any focus move, before the press is recorded.
  MouseMove(x, y);
  buttonDown_ = true;
  pressed_ = controlAt(x, y);
  if (auto* edit = dynamic_cast<TOmegaEdit*>(pressed_)) {
    SetFocus(edit);
    // An edit box outside the page's focus order gets the typing but not the page's focus.
    if (TOmegaGUIList* page = pageOf(edit); page != nullptr && page->InFocusOrder(edit))
      page->focused_ = edit;
  }
  // A slider jumps to the level under the pointer as soon as it is pressed.
  if (auto* slider = dynamic_cast<TOmegaSlider*>(pressed_))
    slider->SetValue(slider->ValueAt(x));
}

void TOmegaGUI::MouseUp(int x, int y) {
  // Runs while buttonDown_ is still true, so a held slider follows the pointer to where it is
  // released.
  MouseMove(x, y);
  buttonDown_ = false;
  TOmegaControl* pressed = pressed_;
  pressed_ = nullptr;
  // A release over another control, with nothing pressed, or on a control with no handler fires no
  // click.
  if (pressed == nullptr || pressed != controlAt(x, y) || !pressed->OnClick)
    return;
  // The handler may free the page the control lives on: call a copy.
  std::function<void()> handler = pressed->OnClick;
  handler();
}

bool TOmegaGUI::TextInput(const std::string& text) {
  // An edit box on a page behind a modal page keeps the GUI's focus but receives no typing.
  if (focused_ == nullptr || !owns(focused_))
    return false;
  focused_->Type(text, font_);
  return true;
}

bool TOmegaGUI::DeleteKey() {
  if (focused_ == nullptr || !owns(focused_))
    return false;
  focused_->DeleteAtCaret();
  return true;
}

void TOmegaGUI::SetFocus(TOmegaEdit* edit) {
  // The previously focused edit box loses its flag; a null edit box leaves no box focused.
  if (focused_ != nullptr && focused_ != edit)
    focused_->Focused = false;
  focused_ = edit;
  if (focused_ != nullptr)
    focused_->Focused = true;
}

void TOmegaGUI::ClearFocus(TOmegaEdit* edit) {
  if (edit == nullptr)
    return;
  // The flag is cleared even when the box is not the GUI's focused edit box.
  edit->Focused = false;
  if (focused_ == edit)
    focused_ = nullptr;
}
