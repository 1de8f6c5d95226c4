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
//   left shoulder            nothing, free for a player to bind
//
// These are the default bindings (Gamepads::Bindings); they are data. While a
// race is driven each pad may stand for its own player's keys instead
// (drivingKey): the pads belong to the players in the order they were plugged
// in.
#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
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
    LeftShoulder,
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

  // A press kept instead of pressing a key (captureNextPress): the pad's place
  // in the order the pads were plugged in, from 0, and its part; or the Back
  // button, which stands for no key and so can be the way out of the wait.
  struct CapturedPress {
    std::size_t pad = 0;
    Part part = PartCount;
    bool back = false;
    bool operator==(const CapturedPress&) const = default;
  };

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

  // The next press of any part or of the Back button, on any controller, is
  // kept for takeCaptured instead of pressing a key, so a player choosing a
  // button cannot work the menu with it meanwhile. Its release lets go of
  // nothing.
  void captureNextPress();
  void stopCapture();
  bool capturing() const { return capturing_; }
  std::optional<CapturedPress> takeCaptured();

 private:
  struct Pad {
    GameControllerPtr controller;  // null for one opened elsewhere, known by its events
    std::array<std::uint16_t, PartCount> held{};  // the key each part holds, 0 for none
  };
  // What a part holds once its press was captured: no key at all.
  static constexpr std::uint16_t CapturedHold = 0xFFFF;

  // The pad an event came from and where it stands in the order of the pads.
  struct Source {
    Pad& pad;
    std::size_t rank;
    PadContext context;
  };

  std::uint16_t keyOf(const Source& source, Part part) const;
  void press(const Source& source, Part part, std::vector<KeyChange>& changes);
  void release(Pad& pad, Part part, std::vector<KeyChange>& changes);
  void button(const Source& source, Uint8 button, bool down, std::vector<KeyChange>& changes);
  void axis(const Source& source, Uint8 axis, int value, std::vector<KeyChange>& changes);
  void stickAxis(const Source& source, Part lower, Part upper, int value,
                 std::vector<KeyChange>& changes);

  std::map<SDL_JoystickID, Pad> pads_;
  bool capturing_ = false;
  std::optional<CapturedPress> captured_;

 public:
  // The keys the parts stand for; a change counts from the next press.
  Bindings bindings = defaultBindings();
  // While driving, the key that a part of the pad at `pad` in the order of
  // the pads stands for (0: none). Unset, every pad takes bindings.driving.
  std::function<std::uint16_t(std::size_t pad, Part part)> drivingKey;
};

}  // namespace platform
