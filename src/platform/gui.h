#pragma once
// The GUI: pages (TOmegaGUIList) of picture buttons and edit boxes, fed from
// the window's mouse and text-input events, drawn on the screen.
//
// A page owns its controls; the GUI owns its pages. Freeing a page frees every
// control on it, so the form keeps only observing pointers.
//
// A slider is drawn with the screen's rectangles rather than a picture.
//
// A page may also give the keyboard and the gamepad a focus: the controls it
// moves through in screen order (platform/menu_focus.h) and the one it is on.
// The focused control shows the highlight a button shows under the pointer,
// or, having none, its focus ring; the pointer moving over a control of the
// order takes the focus there, so the highlight is always on the one control
// that Enter would press.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/menu_focus.h"

class TOmegaImage;
class TOmegaBitmapFont;
class TOmegaScreen;
class TOmegaGUI;
class TOmegaGUIList;

class TOmegaControl {
 public:
  virtual ~TOmegaControl() = default;
  std::string Name;
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool Visible = true;
  std::function<void()> OnClick;
  // Drawn centred on the control while it has the focus: the ring of a control
  // that has no pointer-over picture of its own.
  TOmegaImage* FocusImage = nullptr;

  bool Contains(int x, int y) const {
    return x >= Left && y >= Top && x < Left + Width && y < Top + Height;
  }

 protected:
  friend class TOmegaGUI;
  // `highlighted`: under the pointer, or focused.
  virtual void draw(const TOmegaGUI& gui, bool highlighted, bool pressed) const = 0;
};

// A picture button: the normal frame, and the pointer-over frame while the
// pointer rests on it (not while the left button is held down over it). A
// toggle button has only its normal state (OverImage null).
class TOmegaButton : public TOmegaControl {
 public:
  std::string Caption;
  TOmegaImage* NormalImage = nullptr;
  int NormalFrame = 0;
  TOmegaImage* OverImage = nullptr;
  int OverFrame = 1;

  // Normal and pointer-over pictures and the button's size from one picture.
  void SetPicture(TOmegaImage* image, int normalFrame = 0, int overFrame = 1);
  // A toggle: one picture and frame, no pointer-over state.
  void SetTogglePicture(TOmegaImage* image, int frame);

 protected:
  void draw(const TOmegaGUI& gui, bool highlighted, bool pressed) const override;
};

// An edit box. Typed characters reach it once it has the focus, which a click
// gives it; Delete removes the character at the caret. Backspace is left to
// the screen that owns the box.
class TOmegaEdit : public TOmegaControl {
 public:
  TOmegaImage* Image = nullptr;
  int Frame = 0;
  std::string Text;
  std::string CaretText = "_";
  int CaretPos = 0;
  int MaxLength = 0;         // 0: no limit
  std::string AllowedChars;  // empty: the bitmap font's characters
  int TextInset = 0;
  bool Focused = false;

  // Inserts typed text at the caret, keeping to the length and character set.
  void Type(const std::string& text, const TOmegaBitmapFont* font);
  void DeleteAtCaret();

 protected:
  void draw(const TOmegaGUI& gui, bool highlighted, bool pressed) const override;
};

// A slider: a level from 0 to Maximum along a groove. The pointer pressed on
// it sets the level under it, and dragged (the button held) carries it
// along; while it has the focus the keys step it (TOmegaGUI::StepFocused).
// Drawn on Screen: the groove, filled up to the level with a notch for every
// level, and the knob; blue at rest, warm orange while highlighted.
class TOmegaSlider : public TOmegaControl {
 public:
  TOmegaScreen* Screen = nullptr;
  int Maximum = 10;
  // Hears every change of the level, with the new one.
  std::function<void(int)> OnChange;

  int Value() const { return value_; }
  // Clamped to 0..Maximum; true (and OnChange told) when the level changed.
  bool SetValue(int value);
  // The level whose place on the groove is nearest to x.
  int ValueAt(int x) const;
  // Where the knob's middle stands for a level.
  int KnobCentre(int value) const;

  static constexpr int KnobWidth = 10;

 protected:
  void draw(const TOmegaGUI& gui, bool highlighted, bool pressed) const override;

 private:
  int value_ = 0;
};

class TOmegaGUIList {
 public:
  explicit TOmegaGUIList(std::string name) : Name(std::move(name)) {}
  std::string Name;
  bool Visible = true;

  TOmegaButton* AddButton();
  TOmegaEdit* AddEdit();
  TOmegaSlider* AddSlider();
  int Count() const { return static_cast<int>(controls_.size()); }
  TOmegaControl* Items(int index) const {
    return controls_.at(static_cast<std::size_t>(index)).get();
  }

  // The controls of this page that the focus moves through, in screen order,
  // and the one it starts on (null: none until an arrow is pressed).
  void SetFocusOrder(std::vector<TOmegaControl*> order, TOmegaControl* first);
  const std::vector<TOmegaControl*>& FocusOrder() const { return focusOrder_; }
  bool InFocusOrder(const TOmegaControl* control) const;
  TOmegaControl* Focused() const { return focused_; }
  // Puts the focus on a control of the order; anything else takes it away.
  void SetFocused(TOmegaControl* control);

 private:
  friend class TOmegaGUI;
  std::vector<std::unique_ptr<TOmegaControl>> controls_;
  std::vector<TOmegaControl*> focusOrder_;
  TOmegaControl* focused_ = nullptr;
};

class TOmegaGUI {
 public:
  void Initialize(TOmegaBitmapFont* font) { font_ = font; }
  TOmegaBitmapFont* Font() const { return font_; }

  // A new page, in front of every other page.
  TOmegaGUIList* AddPage(const std::string& name);
  // Frees the page and every control on it; a null page is ignored.
  void FreePage(TOmegaGUIList* page);
  int PageCount() const { return static_cast<int>(pages_.size()); }

  void Draw() const;
  // One page alone, whether visible or not: a modal page drawn over a
  // picture of the screen below it.
  void DrawPage(const TOmegaGUIList* page) const;

  // While a page is modal, it alone takes the mouse, typed text and the
  // Delete key: the pages below are shown but not worked. Freeing the page
  // ends it; null ends it too.
  void SetModal(const TOmegaGUIList* page) { modal_ = page; }
  const TOmegaGUIList* Modal() const { return modal_; }

  // The keys move the focus of a page that takes input: true when it moved.
  // An edit box the keys move the focus onto takes typing, as if clicked, and
  // stops as they move it away.
  bool MoveFocus(TOmegaGUIList& page, platform::FocusMove move);
  // The focused control of a page acts as a click makes it act: a button's
  // handler runs (through a copy, as the handler may free the page), an edit
  // box takes typing. False when no shown control has the focus.
  bool ActivateFocus(TOmegaGUIList& page);
  // The focused control of a page, a shown slider, moves by `levels`. True
  // whenever the focus is on one, at its end too: the arrow that steps a
  // slider never moves the focus.
  bool StepFocused(TOmegaGUIList& page, int levels);

  // Mouse positions are on the 800 x 600 surface. A click fires when the left
  // button is released over the control it was pressed on; a slider follows
  // the pointer from the press to the release. The pointer moving
  // onto a button of a page's focus order takes that page's focus with it; an
  // edit box takes it when pressed, as it takes the typing.
  void MouseMove(int x, int y);
  void MouseDown(int x, int y);
  void MouseUp(int x, int y);
  // Typed text goes to the focused edit box; true when a box took it.
  bool TextInput(const std::string& text);
  // The Delete key of a focused edit box; true when a box took it.
  bool DeleteKey();

  TOmegaEdit* FocusedEdit() const { return focused_; }
  void SetFocus(TOmegaEdit* edit);
  void ClearFocus(TOmegaEdit* edit);

  int MouseX() const { return mouseX_; }
  int MouseY() const { return mouseY_; }

 private:
  TOmegaControl* controlAt(int x, int y) const;
  TOmegaGUIList* pageOf(const TOmegaControl* control) const;
  bool owns(const TOmegaControl* control) const;
  bool takesInput(const TOmegaGUIList& page) const;
  void drawControls(const TOmegaGUIList& page, const TOmegaControl* over) const;

  TOmegaBitmapFont* font_ = nullptr;
  std::vector<std::unique_ptr<TOmegaGUIList>> pages_;  // back to front
  TOmegaControl* pressed_ = nullptr;
  TOmegaEdit* focused_ = nullptr;
  const TOmegaGUIList* modal_ = nullptr;
  int mouseX_ = -1;
  int mouseY_ = -1;
  bool buttonDown_ = false;
};
