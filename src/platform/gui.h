#pragma once
// The GUI: pages (TOmegaGUIList) of picture buttons and edit boxes, fed from
// the window's mouse and text-input events, drawn on the screen.
//
// A page owns its controls; the GUI owns its pages. Freeing a page frees every
// control on it, so the form keeps only observing pointers.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TOmegaImage;
class TOmegaBitmapFont;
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

  bool Contains(int x, int y) const {
    return x >= Left && y >= Top && x < Left + Width && y < Top + Height;
  }

 protected:
  friend class TOmegaGUI;
  virtual void draw(const TOmegaGUI& gui, bool pointerOver, bool pressed) const = 0;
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
  void draw(const TOmegaGUI& gui, bool pointerOver, bool pressed) const override;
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
  void draw(const TOmegaGUI& gui, bool pointerOver, bool pressed) const override;
};

class TOmegaGUIList {
 public:
  explicit TOmegaGUIList(std::string name) : Name(std::move(name)) {}
  std::string Name;
  bool Visible = true;

  TOmegaButton* AddButton();
  TOmegaEdit* AddEdit();
  int Count() const { return static_cast<int>(controls_.size()); }
  TOmegaControl* Items(int index) const {
    return controls_.at(static_cast<std::size_t>(index)).get();
  }

 private:
  friend class TOmegaGUI;
  std::vector<std::unique_ptr<TOmegaControl>> controls_;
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

  // Mouse positions are on the 800 x 600 surface. A click fires when the left
  // button is released over the control it was pressed on.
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
