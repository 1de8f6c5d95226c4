// The controller-to-key translation on its own, fed with controller events as
// SDL delivers them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

#include "platform/gamepad.h"
#include "platform/keys.h"

namespace platform {
// gtest calls these printers so that a failed comparison shows a key change or a captured press in
// readable form.
void PrintTo(const KeyChange& change, std::ostream* out) {
  *out << (change.down ? "down " : "up ") << change.key;
}
void PrintTo(const Gamepads::CapturedPress& press, std::ostream* out) {
  *out << "pad " << press.pad << " part " << press.part << (press.back ? " (Back)" : "");
}
}  // namespace platform

using platform::Gamepads;
using platform::KeyChange;
using platform::PadContext;

namespace {

// The joystick ids are arbitrary; the pads are numbered 0 and 1 by the order they are first seen,
// not by these ids.
constexpr SDL_JoystickID kPad = 7;
constexpr SDL_JoystickID kOtherPad = 8;

// Builds a button event the way SDL delivers one, with the type and the state agreeing.
SDL_Event buttonEvent(SDL_GameControllerButton button, bool down, SDL_JoystickID pad = kPad) {
  SDL_Event event{};
  event.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  event.cbutton.which = pad;
  event.cbutton.button = static_cast<Uint8>(button);
  event.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  return event;
}

SDL_Event axisEvent(SDL_GameControllerAxis axis, int value, SDL_JoystickID pad = kPad) {
  SDL_Event event{};
  event.type = SDL_CONTROLLERAXISMOTION;
  event.caxis.which = pad;
  event.caxis.axis = static_cast<Uint8>(axis);
  // The value is cast to Sint16, so the callers keep to -32768 through 32767.
  event.caxis.value = static_cast<Sint16>(value);
  return event;
}

std::vector<KeyChange> down(std::uint16_t key) {
  return {{key, true}};
}
std::vector<KeyChange> up(std::uint16_t key) {
  return {{key, false}};
}
// No key changes at all.
const std::vector<KeyChange> kNothing;

// Each test gets a fresh Gamepads. axis always uses the Menus context; a test that needs a driving
// axis calls pads.handle itself.
struct GamepadMapping : ::testing::Test {
  std::vector<KeyChange> button(SDL_GameControllerButton b, bool isDown,
                                PadContext context = PadContext::Menus, SDL_JoystickID pad = kPad) {
    return pads.handle(buttonEvent(b, isDown, pad), context);
  }
  std::vector<KeyChange> axis(SDL_GameControllerAxis a, int value, SDL_JoystickID pad = kPad) {
    return pads.handle(axisEvent(a, value, pad), PadContext::Menus);
  }
  Gamepads pads;
};

}  // namespace

TEST_F(GamepadMapping, EachButtonPressesItsKeyAndLetsItGoOnRelease) {
  struct Case {
    SDL_GameControllerButton button;
    std::uint16_t key;
  };
  const Case cases[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, vk::Up},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, vk::Down},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, vk::Left},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, vk::Right},
      {SDL_CONTROLLER_BUTTON_B, vk::Escape},
      {SDL_CONTROLLER_BUTTON_X, vk::Space},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, vk::Space},
      {SDL_CONTROLLER_BUTTON_START, vk::KeyP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.button));
    EXPECT_EQ(button(c.button, true), down(c.key));
    EXPECT_TRUE(pads.holds(c.key));
    // Pressing the same button twice without a release gives no second down.
    EXPECT_EQ(button(c.button, true), kNothing) << "a repeated press is no new press";
    EXPECT_EQ(button(c.button, false), up(c.key));
    EXPECT_FALSE(pads.holds(c.key));
    // A second release gives nothing once the key is already up.
    EXPECT_EQ(button(c.button, false), kNothing) << "nothing is left to let go";
  }
}

TEST_F(GamepadMapping, ButtonsWithoutAKeyDoNothing) {
  for (const SDL_GameControllerButton b :
       {SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_GUIDE, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
        SDL_CONTROLLER_BUTTON_LEFTSTICK}) {
    EXPECT_EQ(button(b, true), kNothing);
    EXPECT_EQ(button(b, false), kNothing);
  }
  // Even a full push of the right stick maps to no key.
  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767), kNothing) << "the right stick is free";
}

TEST_F(GamepadMapping, AConfirmsInTheMenusAndAcceleratesInARace) {
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_A, true, PadContext::Menus), down(vk::Return));
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_A, false, PadContext::Menus), up(vk::Return));
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_A, true, PadContext::Driving), down(vk::Up));
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_A, false, PadContext::Driving), up(vk::Up));
}

TEST_F(GamepadMapping, YWatchesTheReplayInTheMenusAndSwitchesTheGhostInARace) {
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_Y, true, PadContext::Menus), down(vk::KeyR));
  // Y was pressed in Menus and took R, so its release in Driving lets go of R, not G.
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_Y, false, PadContext::Driving), up(vk::KeyR));
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_Y, true, PadContext::Driving), down(vk::KeyG));
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_Y, false, PadContext::Menus), up(vk::KeyG));
}

TEST_F(GamepadMapping, AReleaseLetsGoOfTheKeyItsPressTookWhenTheScreenChangedBetween) {
  // A pressed in the choose-car screen confirms; the race may start before
  // the finger comes up, and Enter, not Up, must come up then.
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_A, true, PadContext::Menus), down(vk::Return));
  // The race began between press and release, yet the release lets go of Return, the key the press
  // took.
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_A, false, PadContext::Driving), up(vk::Return));
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_A, true, PadContext::Driving), down(vk::Up));
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_A, false, PadContext::Menus), up(vk::Up));
  EXPECT_FALSE(pads.holds(vk::Up));
  EXPECT_FALSE(pads.holds(vk::Return));
}

TEST_F(GamepadMapping, TriggersPressPastHalfAndReleaseNearRest) {
  // One below TriggerPress does nothing; from rest, the full press level is needed.
  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, Gamepads::TriggerPress - 1), kNothing);
  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, Gamepads::TriggerPress), down(vk::Up));
  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767), kNothing);
  // Between TriggerRelease and TriggerPress the trigger keeps its state, so a pressed trigger
  // stays down until it drops below TriggerRelease.
  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, Gamepads::TriggerRelease), kNothing)
      << "eased off but not let go";
  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, Gamepads::TriggerRelease - 1), up(vk::Up));
  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, Gamepads::TriggerPress - 1), kNothing)
      << "pressing again needs the full press level";

  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767), down(vk::Down));
  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0), up(vk::Down));
}

// The stick has two levels: from rest it presses only at StickPress, and once pressed it lets go
// only below StickDeadZone.
TEST_F(GamepadMapping, TheStickHasADeadZoneAndPressesTheArrowsBeyondIt) {
  for (const int value : {0, 1000, -1000, Gamepads::StickDeadZone, -Gamepads::StickDeadZone,
                          Gamepads::StickPress - 1, -(Gamepads::StickPress - 1)}) {
    EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_LEFTX, value), kNothing) << value;
    EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_LEFTY, value), kNothing) << value;
  }
  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_LEFTX, Gamepads::StickPress), down(vk::Right));
  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_LEFTX, Gamepads::StickDeadZone), kNothing)
      << "held until the stick is back in the dead zone";
  // StickDeadZone itself still holds the key, and one less releases it.
  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_LEFTX, Gamepads::StickDeadZone - 1), up(vk::Right));

  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_LEFTX, -32768), down(vk::Left));
  // For the negative side, -StickDeadZone + 1 is already inside the zone and releases Left.
  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_LEFTX, -Gamepads::StickDeadZone + 1), up(vk::Left));

  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_LEFTY, -32768), down(vk::Up)) << "pushed away is up";
  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_LEFTY, 0), up(vk::Up));
  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_LEFTY, 32767), down(vk::Down));
  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_LEFTY, 0), up(vk::Down));
}

TEST_F(GamepadMapping, AStickFlungAcrossLetsGoOfTheOldArrowBeforePressingTheNew) {
  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_LEFTX, -32768), down(vk::Left));
  const std::vector<KeyChange> across{{vk::Left, false}, {vk::Right, true}};
  // One event gives both changes, the release of Left before the press of Right, so Left and Right
  // are never down together.
  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_LEFTX, 32767), across);
}

TEST_F(GamepadMapping, AKeyHeldThroughTwoPartsComesUpWhenTheLastLetsGo) {
  // The trigger, A in Driving and the D-pad up all hold Up; each key is held by a count of parts,
  // and it goes up only when the last one lets go.
  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767), down(vk::Up));
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_A, true, PadContext::Driving), kNothing);
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_DPAD_UP, true), kNothing);
  EXPECT_EQ(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0), kNothing) << "A still accelerates";
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_A, false, PadContext::Driving), kNothing);
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_DPAD_UP, false), up(vk::Up));

  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_X, true), down(vk::Space));
  // Space is held by X and the right shoulder together; releasing X alone gives nothing.
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true), kNothing);
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_X, false), kNothing);
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false), up(vk::Space));
}

TEST_F(GamepadMapping, TwoControllersShareTheKeys) {
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true, PadContext::Menus, kPad), down(vk::Left));
  // The second pad's hold of Left adds to the first pad's, and only the last release lets Left go.
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true, PadContext::Menus, kOtherPad), kNothing);
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false, PadContext::Menus, kPad), kNothing);
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false, PadContext::Menus, kOtherPad),
            up(vk::Left));
}

TEST_F(GamepadMapping, UnpluggingAControllerLetsGoOfWhatItHeld) {
  // kPad holds Left, Up three times over and Space, while kOtherPad also holds Space.
  button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true, PadContext::Menus, kPad);
  axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, kPad);
  button(SDL_CONTROLLER_BUTTON_A, true, PadContext::Driving, kPad);
  button(SDL_CONTROLLER_BUTTON_X, true, PadContext::Menus, kOtherPad);
  button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true, PadContext::Menus, kPad);

  // The changes are sorted by key, since the order of releases from remove is not part of what is
  // checked.
  std::vector<KeyChange> released = pads.remove(kPad);
  std::sort(released.begin(), released.end(),
            [](const KeyChange& a, const KeyChange& b) { return a.key < b.key; });
  const std::vector<KeyChange> expected{{vk::Left, false}, {vk::Up, false}};
  EXPECT_EQ(released, expected) << "Up once, and Space still held by the other controller";
  EXPECT_TRUE(pads.holds(vk::Space));
  // A pad that is already gone releases nothing.
  EXPECT_EQ(pads.remove(kPad), kNothing) << "a controller removed twice releases nothing more";
  EXPECT_EQ(pads.remove(kOtherPad), up(vk::Space));
}

// The parts' keys are data: a new binding counts from the next press, a part
// bound to no key does nothing, and a release still lets go of what its press
// took.
TEST_F(GamepadMapping, RebindingAPartChangesTheKeyOfItsNextPress) {
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_X, true, PadContext::Driving), down(vk::Space));
  // Bindings are tables indexed by part, one for driving and one for menus; the change takes
  // effect at the next press, and 0 means unbound.
  pads.bindings.driving[Gamepads::ButtonX] = vk::Control;
  pads.bindings.driving[Gamepads::RightTrigger] = 'W';
  pads.bindings.menus[Gamepads::ButtonB] = 0;
  // X was pressed under the old binding, so its release still lets go of Space.
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_X, false, PadContext::Driving), up(vk::Space));
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_X, true, PadContext::Driving), down(vk::Control));
  EXPECT_EQ(pads.handle(axisEvent(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767), PadContext::Driving),
            down('W'));
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_B, true, PadContext::Menus), kNothing);
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_B, false, PadContext::Menus), kNothing);
  // defaultBindings gives the game's own keys, whatever was changed in pads.bindings.
  EXPECT_EQ(Gamepads::defaultBindings().menus[Gamepads::ButtonB], vk::Escape)
      << "the defaults stay the game's keys";
}

// While a race is driven each pad may stand for its own player's keys: the
// pad plugged in first for the first player, the next for the second. The
// menus keep the keys every pad shares.
TEST_F(GamepadMapping, WhileDrivingEachPadTakesTheKeysOfItsPlace) {
  // While driving, each pad's index and part are looked up through this callback; returning 0
  // leaves the part unbound.
  pads.drivingKey = [](std::size_t pad, Gamepads::Part part) -> std::uint16_t {
    if (part != Gamepads::ButtonA)
      return 0;
    return pad == 0 ? vk::Up : 'W';
  };
  // Both pads plugged in, in their order, before either is pressed.
  button(SDL_CONTROLLER_BUTTON_GUIDE, false, PadContext::Menus, kPad);
  button(SDL_CONTROLLER_BUTTON_GUIDE, false, PadContext::Menus, kOtherPad);
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_A, true, PadContext::Driving, kOtherPad), down('W'))
      << "the later pad is the second, whichever speaks first";
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_A, true, PadContext::Driving, kPad), down(vk::Up));
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_A, false, PadContext::Driving, kOtherPad), up('W'));
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_A, false, PadContext::Driving, kPad), up(vk::Up));
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_B, true, PadContext::Driving), kNothing)
      << "a part its player left unbound";
  // Outside a race the callback is not used, so A gives the shared Return whatever the pad.
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_A, true, PadContext::Menus, kOtherPad), down(vk::Return));
}

TEST_F(GamepadMapping, TheLeftShoulderIsAPartOfItsOwn) {
  pads.bindings.driving[Gamepads::LeftShoulder] = vk::Control;
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true, PadContext::Driving),
            down(vk::Control));
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false, PadContext::Driving),
            up(vk::Control));
}

// A player choosing a button: the press is kept, not turned into a key, and
// the part it came from lets go of nothing.
TEST_F(GamepadMapping, ACapturedPressNamesItsPadAndPartAndPressesNoKey) {
  struct Case {
    const char* what;
    std::function<std::vector<KeyChange>(GamepadMapping&)> press;
    std::function<std::vector<KeyChange>(GamepadMapping&)> release;
    Gamepads::CapturedPress expected;
  };
  // Each expected value is {pad index, part, back}. The trigger case presses twice to show that a
  // further push is still the same capture, and Back is captured as PartCount with back set.
  const Case cases[] = {
      {"B on the first pad",
       [](GamepadMapping& t) { return t.button(SDL_CONTROLLER_BUTTON_B, true); },
       [](GamepadMapping& t) { return t.button(SDL_CONTROLLER_BUTTON_B, false); },
       {0, Gamepads::ButtonB, false}},
      {"the left trigger of the second pad",
       [](GamepadMapping& t) {
         auto changes = t.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 20000, kOtherPad);
         // Pressed further: still the one press, and still no key.
         auto more = t.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, kOtherPad);
         changes.insert(changes.end(), more.begin(), more.end());
         return changes;
       },
       [](GamepadMapping& t) { return t.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0, kOtherPad); },
       {1, Gamepads::LeftTrigger, false}},
      {"the stick pushed left",
       [](GamepadMapping& t) { return t.axis(SDL_CONTROLLER_AXIS_LEFTX, -32768); },
       [](GamepadMapping& t) { return t.axis(SDL_CONTROLLER_AXIS_LEFTX, 0); },
       {0, Gamepads::StickLeft, false}},
      {"Back, the way out",
       [](GamepadMapping& t) { return t.button(SDL_CONTROLLER_BUTTON_BACK, true); },
       [](GamepadMapping& t) { return t.button(SDL_CONTROLLER_BUTTON_BACK, false); },
       {0, Gamepads::PartCount, true}},
  };
  // Both pads known, in their order, before the cases start.
  button(SDL_CONTROLLER_BUTTON_GUIDE, false, PadContext::Menus, kPad);
  button(SDL_CONTROLLER_BUTTON_GUIDE, false, PadContext::Menus, kOtherPad);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Arms one capture; the press that follows is taken as a CapturedPress instead of a key.
    pads.captureNextPress();
    EXPECT_TRUE(pads.capturing());
    EXPECT_EQ(c.press(*this), kNothing);
    EXPECT_FALSE(pads.capturing()) << "one press only";
    // takeCaptured hands the press over once, and a second call gives nullopt.
    EXPECT_EQ(pads.takeCaptured(), c.expected);
    EXPECT_EQ(pads.takeCaptured(), std::nullopt) << "taken once";
    // Because the press was captured, its release has no key to let go of.
    EXPECT_EQ(c.release(*this), kNothing);
  }
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_B, true), down(vk::Escape)) << "the next press is a key";
}

TEST_F(GamepadMapping, AStoppedCaptureKeepsNothingAndThePadWorksTheMenuAgain) {
  pads.captureNextPress();
  // Stopping before any press disarms the capture, so A works the menu again and nothing is left
  // to take.
  pads.stopCapture();
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_A, true), down(vk::Return));
  EXPECT_EQ(pads.takeCaptured(), std::nullopt);
  EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_BACK, true), kNothing)
      << "Back stands for no key outside a capture";
}
