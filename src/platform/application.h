#pragma once
// The application object and the form base: the message loop that feeds the
// window's events to the form and its GUI, raises the frames and the interval
// timers, and shows an error raised by any of them in a message box before
// going on.
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include <SDL_rect.h>

#include "platform/gamepad.h"
#include "platform/message_box.h"

class TOmegaScreen;
class TOmegaGUI;
class TOmegaTimer;
class TTimer;
union SDL_Event;

// What the message loop needs of a form: its events and its components.
class TForm {
 public:
  virtual ~TForm() = default;

  virtual void FormKeyDown(std::uint16_t key) = 0;
  virtual void FormKeyUp(std::uint16_t key) = 0;

  // Asks the loop to end; the program body then destroys the form.
  void Close() { closing_ = true; }
  bool Closing() const { return closing_; }

  TOmegaScreen* LoopScreen = nullptr;
  TOmegaGUI* LoopGui = nullptr;
  TOmegaTimer* LoopFrameTimer = nullptr;
  std::vector<TTimer*> LoopTimers;
  // Whether the player is driving a race at this moment: a gamepad's A button
  // then accelerates instead of confirming. Unset, it never is.
  std::function<bool()> LoopDriving;

 private:
  bool closing_ = false;
};

class TApplication {
 public:
  // Starts SDL: with a display, or headless (no window, no sound card).
  explicit TApplication(bool headless);
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  bool Headless() const { return headless_; }
  std::string Title;

  // Runs `action`; an exception it raises is shown in a message box and the
  // game goes on. Answers false when it raised one.
  bool Guarded(const std::function<void()>& action);
  void ShowError(const std::string& text);
  platform::MessageBoxes& Messages() { return messages_; }

  // Hands every waiting event to the form: keys to the form (key repeats are
  // not new presses), gamepads to the form as the keys they stand for, mouse
  // and typed text to the GUI, the close box to Close.
  void ProcessMessages(TForm& form);
  // One event, as ProcessMessages hands it on.
  void Dispatch(TForm& form, const SDL_Event& event);
  // Fires the interval timers' ticks that are due at `now`.
  void RunTimers(TForm& form, double now);
  // The message loop, until the form closes; then `ended`. On the desktop it
  // returns after `ended` (message_loop_desktop.cpp). In the browser
  // (message_loop_web.cpp) the page calls it once a display frame and it
  // never returns: the caller's locals stay alive for the page's life.
  void Run(TForm& form, std::function<void()> ended);

  // The controllers that are plugged in and what they hold.
  platform::Gamepads& Pads() { return pads_; }

 private:
  void sendKeys(TForm& form, const std::vector<platform::KeyChange>& changes);
  // The last pointer event's window position and the window's desktop
  // position at that moment.
  void notePointer(const TForm& form, int x, int y);
  void pointerFollowsWindow(TForm& form);

  bool headless_;
  platform::MessageBoxes messages_;
  platform::Gamepads pads_;
  SDL_Point pointer_{0, 0};
  SDL_Point pointerOrigin_{0, 0};
  bool pointerSeen_ = false;
};
