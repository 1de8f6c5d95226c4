#pragma once
// What a screen is handed: the services of the game around it, each a small
// interface the form implements over the components it owns. A screen names
// only the ones it uses; none of them is the form.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/game_screen.h"

class TOmegaButton;
class TOmegaControl;
class TOmegaEdit;
class TOmegaFont;
class TOmegaGUIList;
class TOmegaImageList;
class TOmegaSlider;
class TOmegaSprite;

// Which screen comes next. Entering a screen over another (the pause over
// the race) leaves the one below in place; SwitchScreen leaves it first.
class TScreenFlow {
 public:
  virtual void EnterScreen(TGameScreen id) = 0;
  virtual void LeaveScreen(TGameScreen id) = 0;
  // Makes a screen that stayed under another the current one again, without
  // entering it anew: the race under the pause.
  virtual void ReturnToScreen(TGameScreen id) = 0;
  // The old screen's leave, then the new one's enter.
  void SwitchScreen(TGameScreen from, TGameScreen to) {
    LeaveScreen(from);
    EnterScreen(to);
  }

 protected:
  ~TScreenFlow() = default;
};

// The keys as a menu reads them: releases, the arrows' steps and repeats, and
// the menu focus they move and press.
class TMenuKeys {
 public:
  // Forgets the keys let go so far, and which were pressed: a new screen
  // starts here.
  virtual void ClearKeysReleased() = 0;
  // Forgets the keys held down too: a key held through the race's end is not
  // held on the screen after it until it is pressed again.
  virtual void ForgetHeldKeys() = 0;
  // Whether `key` was let go since the last look; the release is taken.
  virtual bool TakeRelease(std::uint16_t key) = 0;
  // Whether a direction key (vk::Left to vk::Down) steps the screen this
  // frame (platform/key_repeat.h); its release is taken.
  virtual bool ArrowStep(std::uint16_t key) = 0;
  // Up and Down, and Left and Right, where the screen lets them move the
  // focus; each move clicks. Left and Right step a focused slider instead.
  virtual void FocusArrowKeys(bool upDown, bool leftRight) = 0;
  // Enter (when `enter`), or Space pressed on this screen while no edit box
  // takes the typing, presses the focused control. True when one of them was
  // let go: the screen may be gone, and the frame ends.
  virtual bool FocusActivateKeys(bool enter = true) = 0;

 protected:
  ~TMenuKeys() = default;
};

// The game's sounds: PlaySound when sound effects are on, PlaySoundAlways
// whatever the setting.
class TSounds {
 public:
  virtual void PlaySound(const std::string& name) = 0;
  virtual void PlaySoundAlways(const std::string& name) = 0;

 protected:
  ~TSounds() = default;
};

// How a page's edit box looks: its picture and focus picture in the menus'
// pictures, the size and grey of its text in the menus' bitmap font, and
// how many characters it takes.
struct TEditBoxLook {
  std::string Picture;
  // Empty: the box shows no focus frame of its own.
  std::string FocusPicture;
  int FontSize = 15;
  std::uint8_t FontGrey = 255;
  int MaxLength = 0;
  int Left = 0;
  int Top = 0;
};

// The menus' page of controls and their look: the buttons slide in over the
// night sky with its stars, lights and greeting line.
class TMenuKit {
 public:
  // A new page of controls; the screen's buttons go on it.
  virtual TOmegaGUIList* BuildGuiPage() = 0;
  // A picture button at (left, top) as entry `entry` of the page.
  virtual TOmegaButton* AddMenuButton(int entry, const TOmegaImageList& pictures,
                                      const std::string& picture, int left, int top,
                                      std::function<void()> handler) = 0;
  // A picture button at (left, top) that is no entry of the page: one of the
  // many alike that a screen keeps itself (the cells of a table).
  virtual TOmegaButton* AddPageButton(const TOmegaImageList& pictures, const std::string& picture,
                                      int left, int top, std::function<void()> handler) = 0;
  // A slider at (left, top), `width` by `height`, from 0 to `maximum` and at
  // `value`; `changed` hears every change of its level after that.
  virtual TOmegaSlider* AddSlider(int left, int top, int width, int height, int maximum, int value,
                                  std::function<void(int)> changed) = 0;
  // The page's one edit box. Typed text goes into it once it is clicked (or
  // FocusEditBox), and from then on its caret blinks (CaretBlinkStep).
  virtual TOmegaEdit* AddEditBox(const TEditBoxLook& look) = 0;
  // The edit box takes the typing at once, as if it had been clicked.
  virtual void FocusEditBox() = 0;
  // Whether the edit box has been clicked since the page was built.
  virtual bool EditBoxActive() const = 0;
  // One frame of the edit box's caret: shown for 31 frames, hidden for 32.
  virtual void CaretBlinkStep() = 0;
  // The typing goes to no box any more: the screen is about to free its page.
  virtual void ReleaseEditBox() = 0;
  // An element slides toward `target` by `step` each active frame (these
  // slides move left or up).
  virtual void AddSlide(int& coordinate, int target, int step) = 0;
  virtual void AddSlide(float& coordinate, int target, int step) = 0;
  virtual void SlideStep() = 0;
  // The page's focus order (its controls in screen order) and the control
  // the focus opens on.
  virtual void SetMenuFocus(std::vector<TOmegaControl*> order, TOmegaControl* first) = 0;
  // The control the focus is on (none before the page has a focus order),
  // and pressing it.
  virtual const TOmegaControl* FocusedControl() const = 0;
  virtual void ActivateFocus() = 0;
  // Puts the focus on a control of the page.
  virtual void FocusControl(TOmegaControl* control) = 0;
  // Frees the page with every control on it.
  virtual void FreeGuiPage() = 0;
  // A menu frame: the background and the stars, then what the screen draws,
  // the page's controls, the lights again and the greeting line, then the
  // pointer and the frame shown.
  virtual void BeginMenuFrame(bool stars = true) = 0;
  // A black frame instead, for the logo.
  virtual void BeginBlankFrame() = 0;
  virtual void DrawGuiPage() = 0;
  virtual void DrawMenuLightsAgain() = 0;
  virtual void DrawRunningString() = 0;
  virtual void EndMenuFrame() = 0;
  // The pointer's own step, on a screen whose frame moves no sprite.
  virtual void StepPointer() = 0;
  // The menus' fonts, and a new star field.
  virtual void SetMenuFonts() = 0;
  virtual void SetUpStars() = 0;
  // The lights, planets and greeting line of the menus, made once the logo
  // has gone.
  virtual void CreateMenuDecorations() = 0;

 protected:
  ~TMenuKit() = default;
};

// The menus' three text fonts (the form's first, second and third font): a
// screen sets their face and colour as it comes.
struct TMenuFonts {
  TOmegaFont& Text;
  TOmegaFont& Small;
  TOmegaFont& Title;
};

// What a menu screen uses: the flow, its page and look, the keys, the
// sounds, the sprite engine its panels live in and the menus' pictures.
struct TMenuContext {
  TScreenFlow& Flow;
  TMenuKit& Menu;
  TMenuKeys& Keys;
  TSounds& Sounds;
  TOmegaSprite& Sprites;
  const TOmegaImageList& Pictures;
};

// Draws frame `frame` of one of `pictures` at (x, y), if there is one of
// that name, at `alpha` (255: opaque).
void drawMenuPicture(const TOmegaImageList& pictures, const std::string& name, int x, int y,
                     int frame, int alpha = 255);

// The next, previous, back and race buttons of the choose-track and
// choose-car screens (entries 0 to 3, in that order), sliding in from the
// right; the focus opens on the race button, which Enter has always pressed.
std::array<TOmegaButton*, 4> buildBrowseButtons(
    const TMenuContext& menu, const std::array<std::function<void()>, 4>& handlers);

// The race under a screen over it (the pause, the question whether to leave):
// it stands still and is drawn as it stood.
class TRaceBelow {
 public:
  // The race clock stops; running again, it runs only where it ran before
  // (after the start signal, before the player's finish).
  virtual void HoldRaceClock() = 0;
  virtual void ResumeRaceClock() = 0;
  // The pointer over the race, shown for the screen over it.
  virtual void ShowRacePointer(bool shown) = 0;
  // A frame of the race standing still: its sprites, the ghost when `ghost`,
  // `over` (the screen's own page), the pointer and the race's texts.
  virtual void DrawRaceBelow(bool ghost, const std::function<void()>& over) = 0;
  // The race is given up: the menus' music again, the race freed, the main
  // menu with its decorations; `from` is the screen over the race.
  virtual void AbandonRace(TGameScreen from) = 0;
  // The race's second frame counter (the delay after the player's finish),
  // which the question whether to leave also slides by: opening it during
  // that delay starts the delay anew.
  virtual std::int32_t& SharedFrameCount() = 0;

 protected:
  ~TRaceBelow() = default;
};

// What a screen over the race uses: a menu's context, the race pictures its
// buttons and panel come from, and the race below.
struct TRaceOverlayContext {
  TMenuContext Menu;
  const TOmegaImageList& RacePictures;
  TRaceBelow& Race;
};
