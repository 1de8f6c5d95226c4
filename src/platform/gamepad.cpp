#include "platform/gamepad.h"

#include "platform/keys.h"

namespace platform {

bool Gamepads::open(int deviceIndex) {
  const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (instance < 0) {
    return false;
  }
  Pad& pad = pads_[instance];
  if (pad.controller) {
    return true;
  }
  pad.controller.reset(SDL_GameControllerOpen(deviceIndex));
  return pad.controller != nullptr;
}

std::vector<KeyChange> Gamepads::remove(SDL_JoystickID instance) {
  std::vector<KeyChange> changes;
  const auto found = pads_.find(instance);
  if (found == pads_.end()) {
    return changes;
  }
  for (std::size_t source = 0; source < PartCount; ++source) {
    release(found->second, static_cast<Part>(source), changes);
  }
  pads_.erase(found);
  return changes;
}

void Gamepads::closeAll() {
  pads_.clear();
}

int Gamepads::openCount() const {
  int count = 0;
  for (const auto& [instance, pad] : pads_) {
    if (pad.controller) {
      ++count;
    }
  }
  return count;
}

bool Gamepads::holds(std::uint16_t key) const {
  for (const auto& [instance, pad] : pads_) {
    for (const std::uint16_t held : pad.held) {
      if (held == key) {
        return true;
      }
    }
  }
  return false;
}

std::vector<KeyChange> Gamepads::handle(const SDL_Event& event, PadContext context) {
  std::vector<KeyChange> changes;
  switch (event.type) {
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      button(pads_[event.cbutton.which], event.cbutton.button,
             event.type == SDL_CONTROLLERBUTTONDOWN, context, changes);
      break;
    case SDL_CONTROLLERAXISMOTION:
      axis(pads_[event.caxis.which], event.caxis.axis, event.caxis.value, context, changes);
      break;
    default:
      break;
  }
  return changes;
}

void Gamepads::press(Pad& pad, Part source, std::uint16_t key, std::vector<KeyChange>& changes) {
  if (key == 0 || pad.held[source] != 0) {
    return;
  }
  const bool alreadyDown = holds(key);
  pad.held[source] = key;
  if (!alreadyDown) {
    changes.push_back({key, true});
  }
}

void Gamepads::release(Pad& pad, Part source, std::vector<KeyChange>& changes) {
  const std::uint16_t key = pad.held[source];
  if (key == 0) {
    return;
  }
  pad.held[source] = 0;
  if (!holds(key)) {
    changes.push_back({key, false});
  }
}

void Gamepads::button(Pad& pad, Uint8 button, bool down, PadContext context,
                      std::vector<KeyChange>& changes) {
  Part part = PartCount;
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      part = DpadUp;
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      part = DpadDown;
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      part = DpadLeft;
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      part = DpadRight;
      break;
    case SDL_CONTROLLER_BUTTON_A:
      part = ButtonA;
      break;
    case SDL_CONTROLLER_BUTTON_B:
      part = ButtonB;
      break;
    case SDL_CONTROLLER_BUTTON_X:
      part = ButtonX;
      break;
    case SDL_CONTROLLER_BUTTON_Y:
      part = ButtonY;
      break;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      part = RightShoulder;
      break;
    case SDL_CONTROLLER_BUTTON_START:
      part = StartButton;
      break;
    default:
      return;
  }
  if (down) {
    press(pad, part, bindings.key(part, context), changes);
  } else {
    release(pad, part, changes);
  }
}

void Gamepads::axis(Pad& pad, Uint8 axis, int value, PadContext context,
                    std::vector<KeyChange>& changes) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      stickAxis(pad, StickLeft, StickRight, value, context, changes);
      break;
    case SDL_CONTROLLER_AXIS_LEFTY:  // up is negative
      stickAxis(pad, StickUp, StickDown, value, context, changes);
      break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: {
      const Part source = axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT ? RightTrigger : LeftTrigger;
      if (value < TriggerRelease) {
        release(pad, source, changes);
      }
      if (value >= TriggerPress) {
        press(pad, source, bindings.key(source, context), changes);
      }
      break;
    }
    default:
      break;
  }
}

void Gamepads::stickAxis(Pad& pad, Part lower, Part upper, int value, PadContext context,
                         std::vector<KeyChange>& changes) {
  // Releases first, so a stick flung from one side to the other lets go of the
  // old arrow before it presses the new one, as fingers on the keys would.
  if (value > -StickDeadZone) {
    release(pad, lower, changes);
  }
  if (value < StickDeadZone) {
    release(pad, upper, changes);
  }
  if (value <= -StickPress) {
    press(pad, lower, bindings.key(lower, context), changes);
  }
  if (value >= StickPress) {
    press(pad, upper, bindings.key(upper, context), changes);
  }
}

Gamepads::Bindings Gamepads::defaultBindings() {
  Bindings bindings;
  const auto both = [&](Part part, std::uint16_t key) {
    bindings.driving[part] = key;
    bindings.menus[part] = key;
  };
  both(DpadUp, vk::Up);
  both(DpadDown, vk::Down);
  both(DpadLeft, vk::Left);
  both(DpadRight, vk::Right);
  both(StickUp, vk::Up);
  both(StickDown, vk::Down);
  both(StickLeft, vk::Left);
  both(StickRight, vk::Right);
  both(RightTrigger, vk::Up);
  both(LeftTrigger, vk::Down);
  bindings.driving[ButtonA] = vk::Up;
  bindings.menus[ButtonA] = vk::Return;
  both(ButtonB, vk::Escape);
  both(ButtonX, vk::Space);
  bindings.driving[ButtonY] = vk::KeyG;
  bindings.menus[ButtonY] = vk::KeyR;
  both(RightShoulder, vk::Space);
  both(StartButton, vk::KeyP);
  return bindings;
}

}  // namespace platform
