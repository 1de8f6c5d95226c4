#pragma once
// Gamepads: every controller that SDL's GameController layer knows, plugged in
// before the game starts or while it runs, turned into presses and releases of
// the keyboard keys its buttons stand for. The form receives them through the
// same FormKeyDown and FormKeyUp as real keys, so the key tables, every screen
// and the car control work for a gamepad without knowing about it.
//
//   D-pad, left stick        the arrow keys
//   right trigger            Up (accelerate)
//   left trigger             Down (brake)
//   A                        Up while a race is driven, Enter on other screens
//   Y                        G (the ghost on or off) while a race is driven,
//                            R (watch the replay) on other screens
//   X, right shoulder        Space (handbrake)
//   Start                    P (pause)
//   B                        Escape
//
// These are the default bindings (Gamepads::Bindings); they are data.
#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/sdl_handles.h"

namespace platform {

// A keyboard key going down or coming up.
struct KeyChange {
  std::uint16_t key = 0;
  bool down = false;
  bool operator==(const KeyChange&) const = default;
};

// What the player is doing when a button that means two keys is pressed.
enum class PadContext { Menus, Driving };

class Gamepads {
 public:
  // The parts of a controller that hold a key, each on its own: the car keeps
  // accelerating on the trigger when A, also held, is let go.
  enum Part : std::size_t {
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    StickUp,
    StickDown,
    StickLeft,
    StickRight,
    RightTrigger,
    LeftTrigger,
    ButtonA,
    ButtonB,
    ButtonX,
    ButtonY,
    RightShoulder,
    StartButton,
    PartCount
  };

  // Which key each part stands for while a race is driven and on the other
  // screens. It is data, today's keys the defaults, so that a controls screen
  // only has to change it; a part bound to 0 does nothing.
  struct Bindings {
    std::array<std::uint16_t, PartCount> driving{};
    std::array<std::uint16_t, PartCount> menus{};
    std::uint16_t key(Part part, PadContext context) const {
      return (context == PadContext::Driving ? driving : menus)[part];
    }
  };
  static Bindings defaultBindings();

  // A stick presses its arrow past half of its travel and lets it go only once
  // it is back inside the dead zone: a stick resting near one threshold cannot
  // flicker the key and pour releases into a menu that acts on each of them.
  static constexpr int StickPress = 16384;
  static constexpr int StickDeadZone = 8000;
  // Triggers travel from 0 to 32767, with the same gap between the two levels.
  static constexpr int TriggerPress = 16384;
  static constexpr int TriggerRelease = 8000;

  Gamepads() = default;
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // Opens the controller at a joystick device index, as a device-added event
  // gives it; a controller that is open already stays as it is. False when SDL
  // cannot open it.
  bool open(int deviceIndex);
  // A controller was unplugged: the keys it held come up, unless another
  // controller still holds them.
  std::vector<KeyChange> remove(SDL_JoystickID instance);
  // Closes every controller without releasing anything: the game is ending.
  void closeAll();
  int openCount() const;

  // The key changes that one controller button or axis event makes; `context`
  // decides the key of a press that means two. Other events make none. A
  // release always lets go of the key its press took, whatever the context
  // has become since.
  std::vector<KeyChange> handle(const SDL_Event& event, PadContext context);
  // Whether some controller holds `key` down.
  bool holds(std::uint16_t key) const;

 private:
  struct Pad {
    GameControllerPtr controller;  // null for one opened elsewhere, known by its events
    std::array<std::uint16_t, PartCount> held{};  // the key each part holds, 0 for none
  };

  void press(Pad& pad, Part source, std::uint16_t key, std::vector<KeyChange>& changes);
  void release(Pad& pad, Part source, std::vector<KeyChange>& changes);
  void button(Pad& pad, Uint8 button, bool down, PadContext context,
              std::vector<KeyChange>& changes);
  void axis(Pad& pad, Uint8 axis, int value, PadContext context, std::vector<KeyChange>& changes);
  void stickAxis(Pad& pad, Part lower, Part upper, int value, PadContext context,
                 std::vector<KeyChange>& changes);

  std::map<SDL_JoystickID, Pad> pads_;

 public:
  // The keys the parts stand for; a change counts from the next press.
  Bindings bindings = defaultBindings();
};

}  // namespace platform
