/*
 * Turns controller button and axis events into keyboard key changes. Each pad in pads_, keyed by
 * SDL instance id, records which key each of its parts holds. A key goes down only when no part
 * held it and comes up only when none still does. A capture mode diverts the next press to
 * takeCaptured. A pad's rank, used by drivingKey and captures, is its position in instance-id
 * order.
 */
#include "platform/gamepad.h"

#include <iterator>

#include "platform/keys.h"

namespace platform {

// A negative id means a bad index. The entry may already exist from earlier events with a null
// controller; opening fills the controller in and keeps the held keys.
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
  // Each release clears its part before holds() runs, so this pad's own entries do not keep the
  // key down.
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
  const auto sourceOf = [&](SDL_JoystickID instance) {
    // Events from a pad that was never opened here still create an entry with no controller, so
    // their presses count. The rank is the entry's position in instance-id order, so it shifts
    // when an earlier pad is removed.
    const auto found = pads_.try_emplace(instance).first;
    return Source{found->second, static_cast<std::size_t>(std::distance(pads_.begin(), found)),
                  context};
  };
  switch (event.type) {
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      button(sourceOf(event.cbutton.which), event.cbutton.button,
             event.type == SDL_CONTROLLERBUTTONDOWN, changes);
      break;
    case SDL_CONTROLLERAXISMOTION:
      axis(sourceOf(event.caxis.which), event.caxis.axis, event.caxis.value, changes);
      break;
    default:
      break;
  }
  return changes;
}

void Gamepads::captureNextPress() {
  capturing_ = true;
  captured_.reset();
}

void Gamepads::stopCapture() {
  capturing_ = false;
  captured_.reset();
}

std::optional<Gamepads::CapturedPress> Gamepads::takeCaptured() {
  std::optional<CapturedPress> press = captured_;
  captured_.reset();
  return press;
}

std::uint16_t Gamepads::keyOf(const Source& source, Part part) const {
  // drivingKey overrides the bindings only while driving and only when it is set.
  if (source.context == PadContext::Driving && drivingKey) {
    return drivingKey(source.rank, part);
  }
  return bindings.key(part, source.context);
}

void Gamepads::press(const Source& source, Part part, std::vector<KeyChange>& changes) {
  Pad& pad = source.pad;
  // A part that already holds a key ignores further presses, such as repeated trigger events above
  // the press level.
  if (pad.held[part] != 0) {
    return;
  }
  if (capturing_) {
    capturing_ = false;
    captured_ = CapturedPress{source.rank, part, false};
    // The part is marked with CapturedHold, so its release emits nothing.
    pad.held[part] = CapturedHold;
    return;
  }
  const std::uint16_t key = keyOf(source, part);
  if (key == 0) {
    return;
  }
  // This is checked before recording, so a key that another part holds is not sent down twice.
  // While driving, A and the right trigger both give Up, and only the first of them sends it.
  const bool alreadyDown = holds(key);
  pad.held[part] = key;
  if (!alreadyDown) {
    changes.push_back({key, true});
  }
}

void Gamepads::release(Pad& pad, Part part, std::vector<KeyChange>& changes) {
  const std::uint16_t key = pad.held[part];
  if (key == 0) {
    return;
  }
  pad.held[part] = 0;
  // The key recorded at press time is released, whatever the context is now. Another part that
  // still holds it keeps it down.
  if (key != CapturedHold && !holds(key)) {
    changes.push_back({key, false});
  }
}

void Gamepads::button(const Source& source, Uint8 button, bool down,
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
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      part = LeftShoulder;
      break;
    case SDL_CONTROLLER_BUTTON_START:
      part = StartButton;
      break;
    case SDL_CONTROLLER_BUTTON_BACK:
      // Back maps to no key; it only ends a capture, with back set.
      if (down && capturing_) {
        capturing_ = false;
        captured_ = CapturedPress{source.rank, PartCount, true};
      }
      return;
    default:
      return;
  }
  if (down) {
    press(source, part, changes);
  } else {
    release(source.pad, part, changes);
  }
}

void Gamepads::axis(const Source& source, Uint8 axis, int value, std::vector<KeyChange>& changes) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      stickAxis(source, StickLeft, StickRight, value, changes);
      break;
    case SDL_CONTROLLER_AXIS_LEFTY:  // up is negative
      stickAxis(source, StickUp, StickDown, value, changes);
      break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: {
      const Part part = axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT ? RightTrigger : LeftTrigger;
      // Between 8000 and 16384 neither branch runs, so the trigger keeps its state: 12000 stays
      // pressed after a press and stays released after a release.
      if (value < TriggerRelease) {
        release(source.pad, part, changes);
      }
      if (value >= TriggerPress) {
        press(source, part, changes);
      }
      break;
    }
    default:
      break;
  }
}

void Gamepads::stickAxis(const Source& source, Part lower, Part upper, int value,
                         std::vector<KeyChange>& changes) {
  // Releases first, so a stick flung from one side to the other lets go of the
  // old arrow before it presses the new one, as fingers on the keys would.
  if (value > -StickDeadZone) {
    release(source.pad, lower, changes);
  }
  if (value < StickDeadZone) {
    release(source.pad, upper, changes);
  }
  // For example, on the X axis -20000 releases Right and presses Left. A later -10000 keeps Left,
  // because it is still outside the dead zone, and 0 releases both.
  if (value <= -StickPress) {
    press(source, lower, changes);
  }
  if (value >= StickPress) {
    press(source, upper, changes);
  }
}

Gamepads::Bindings Gamepads::defaultBindings() {
  Bindings bindings;
  // Sets the same key in both contexts. A and Y differ by context, and the left shoulder stays 0.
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
