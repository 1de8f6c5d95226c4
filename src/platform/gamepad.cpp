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
  for (std::size_t source = 0; source < SourceCount; ++source) {
    release(found->second, static_cast<Source>(source), changes);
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
      axis(pads_[event.caxis.which], event.caxis.axis, event.caxis.value, changes);
      break;
    default:
      break;
  }
  return changes;
}

void Gamepads::press(Pad& pad, Source source, std::uint16_t key, std::vector<KeyChange>& changes) {
  if (pad.held[source] != 0) {
    return;
  }
  const bool alreadyDown = holds(key);
  pad.held[source] = key;
  if (!alreadyDown) {
    changes.push_back({key, true});
  }
}

void Gamepads::release(Pad& pad, Source source, std::vector<KeyChange>& changes) {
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
  Source source = SourceCount;
  std::uint16_t key = 0;
  const auto bind = [&](Source boundSource, std::uint16_t boundKey) {
    source = boundSource;
    key = boundKey;
  };
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      bind(DpadUp, vk::Up);
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      bind(DpadDown, vk::Down);
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      bind(DpadLeft, vk::Left);
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      bind(DpadRight, vk::Right);
      break;
    case SDL_CONTROLLER_BUTTON_A:
      bind(ButtonA, context == PadContext::Driving ? vk::Up : vk::Return);
      break;
    case SDL_CONTROLLER_BUTTON_B:
      bind(ButtonB, vk::Escape);
      break;
    case SDL_CONTROLLER_BUTTON_X:
      bind(ButtonX, vk::Space);
      break;
    case SDL_CONTROLLER_BUTTON_Y:
      bind(ButtonY, context == PadContext::Driving ? vk::KeyG : vk::KeyR);
      break;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      bind(RightShoulder, vk::Space);
      break;
    case SDL_CONTROLLER_BUTTON_START:
      bind(StartButton, vk::KeyP);
      break;
    default:
      return;
  }
  if (down) {
    press(pad, source, key, changes);
  } else {
    release(pad, source, changes);
  }
}

void Gamepads::axis(Pad& pad, Uint8 axis, int value, std::vector<KeyChange>& changes) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      stickAxis(pad, StickLeft, vk::Left, StickRight, vk::Right, value, changes);
      break;
    case SDL_CONTROLLER_AXIS_LEFTY:  // up is negative
      stickAxis(pad, StickUp, vk::Up, StickDown, vk::Down, value, changes);
      break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: {
      const bool right = axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
      const Source source = right ? RightTrigger : LeftTrigger;
      if (value < TriggerRelease) {
        release(pad, source, changes);
      }
      if (value >= TriggerPress) {
        press(pad, source, right ? vk::Up : vk::Down, changes);
      }
      break;
    }
    default:
      break;
  }
}

void Gamepads::stickAxis(Pad& pad, Source lower, std::uint16_t lowerKey, Source upper,
                         std::uint16_t upperKey, int value, std::vector<KeyChange>& changes) {
  // Releases first, so a stick flung from one side to the other lets go of the
  // old arrow before it presses the new one, as fingers on the keys would.
  if (value > -StickDeadZone) {
    release(pad, lower, changes);
  }
  if (value < StickDeadZone) {
    release(pad, upper, changes);
  }
  if (value <= -StickPress) {
    press(pad, lower, lowerKey, changes);
  }
  if (value >= StickPress) {
    press(pad, upper, upperKey, changes);
  }
}

}  // namespace platform
