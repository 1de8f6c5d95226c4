/*
 * Drives an SDL virtual game controller for tests. The constructor attaches and opens it and
 * remembers its instance ID. axis and setButton set its state directly, and unplug closes and
 * detaches it once.
 */
#include "support/virtual_pad.h"

#include <stdexcept>

namespace testing_support {

VirtualPad::VirtualPad() {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Test pad";
  const int device = SDL_JoystickAttachVirtualEx(&desc);
  if (device < 0) {
    throw std::runtime_error(SDL_GetError());
  }
  joystick_.reset(SDL_JoystickOpen(device));
  if (!joystick_) {
    throw std::runtime_error(SDL_GetError());
  }
  // Device indices shift as joysticks come and go, so unplug searches by this instance ID instead.
  instance_ = SDL_JoystickInstanceID(joystick_.get());
  // A virtual axis starts in its middle, which is a half-pressed trigger.
  axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
  axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
}

void VirtualPad::axis(SDL_GameControllerAxis which, int value) {
  const bool trigger =
      which == SDL_CONTROLLER_AXIS_TRIGGERLEFT || which == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
  // A trigger's raw axis covers the whole range: its rest is the bottom.
  const int raw = trigger ? value * 2 - 32768 : value;
  SDL_JoystickSetVirtualAxis(joystick_.get(), which, static_cast<Sint16>(raw));
}

void VirtualPad::unplug() {
  if (!joystick_) {
    return;
  }
  // Resetting first closes the handle and makes any later call return early, so the destructor
  // does nothing after an explicit unplug.
  joystick_.reset();
  for (int device = 0; device < SDL_NumJoysticks(); ++device) {
    if (SDL_JoystickGetDeviceInstanceID(device) == instance_) {
      SDL_JoystickDetachVirtual(device);
      break;
    }
  }
}

void VirtualPad::setButton(SDL_GameControllerButton button, Uint8 state) {
  SDL_JoystickSetVirtualButton(joystick_.get(), button, state);
}

}  // namespace testing_support
