#pragma once
// A virtual controller plugged into SDL like a real one: every standard
// button and axis, which SDL maps as a game controller of its own accord. SDL
// must be running while it lives; the game opens it from the device-added
// event its next pump of events sees.
#include <SDL.h>

#include <memory>

#include "platform/sdl_handles.h"

namespace testing_support {

class VirtualPad {
 public:
  VirtualPad();
  ~VirtualPad() { unplug(); }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  void press(SDL_GameControllerButton button) { setButton(button, SDL_PRESSED); }
  void release(SDL_GameControllerButton button) { setButton(button, SDL_RELEASED); }
  // Sticks from -32768 to 32767, triggers from 0 to 32767, as the game
  // controller reports them.
  void axis(SDL_GameControllerAxis which, int value);
  void unplug();

 private:
  using JoystickPtr = std::unique_ptr<SDL_Joystick, platform::SdlDeleter<SDL_JoystickClose>>;
  void setButton(SDL_GameControllerButton button, Uint8 state);

  JoystickPtr joystick_;
  SDL_JoystickID instance_ = -1;
};

}  // namespace testing_support
