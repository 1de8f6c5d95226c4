/*
 * Maps SDL key codes to the virtual-key numbers of the game's key tables. virtualKeyOf covers the
 * runs of letters, digits, function and numpad keys by offset, then single keys by a switch;
 * sidedKeyOf gives the left and right modifiers a second code of their own. Both codes of a
 * modifier go down and up together, so a binding to the shared Shift and one to LeftShift both see
 * the key.
 */
#include "platform/key_codes.h"

#include "platform/keys.h"

namespace platform {

std::uint16_t virtualKeyOf(SDL_Keycode key) {
  // The runs are contiguous in both numberings: 'c' is SDLK_a + 2, so it becomes KeyA + 2, which
  // is 67.
  if (key >= SDLK_a && key <= SDLK_z)
    return static_cast<std::uint16_t>(vk::KeyA + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9)
    return static_cast<std::uint16_t>(vk::Key0 + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12)
    return static_cast<std::uint16_t>(vk::F1 + (key - SDLK_F1));
  // SDLK_KP_0 is not in SDL's run of KP_1 to KP_9, so it is matched in the switch below and this
  // run starts at Numpad0 + 1.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) {
    return static_cast<std::uint16_t>(vk::Numpad0 + 1 + (key - SDLK_KP_1));
  }
  switch (key) {
    case SDLK_BACKSPACE:
      return vk::Back;
    case SDLK_TAB:
      return vk::Tab;
    // Both Return keys and the numpad's Enter share one code, so nothing after this tells them
    // apart.
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
      return vk::Return;
    // Either side yields the shared code here; sidedKeyOf supplies the side.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return vk::Shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return vk::Control;
    case SDLK_LALT:
    case SDLK_RALT:
      return vk::Menu;
    case SDLK_PAUSE:
      return vk::Pause;
    case SDLK_CAPSLOCK:
      return vk::Capital;
    case SDLK_ESCAPE:
      return vk::Escape;
    case SDLK_SPACE:
      return vk::Space;
    case SDLK_PAGEUP:
      return vk::Prior;
    case SDLK_PAGEDOWN:
      return vk::Next;
    case SDLK_END:
      return vk::End;
    case SDLK_HOME:
      return vk::Home;
    case SDLK_LEFT:
      return vk::Left;
    case SDLK_UP:
      return vk::Up;
    case SDLK_RIGHT:
      return vk::Right;
    case SDLK_DOWN:
      return vk::Down;
    // Keys without a named vk constant return their code as a bare number.
    case SDLK_PRINTSCREEN:
      return 44;
    case SDLK_INSERT:
      return vk::Insert;
    case SDLK_DELETE:
      return vk::Delete;
    case SDLK_LGUI:
      return 91;
    case SDLK_RGUI:
      return 92;
    case SDLK_APPLICATION:
      return 93;
    case SDLK_KP_0:
      return vk::Numpad0;
    case SDLK_KP_MULTIPLY:
      return 106;
    case SDLK_KP_PLUS:
      return 107;
    case SDLK_KP_MINUS:
      return 109;
    case SDLK_KP_PERIOD:
      return 110;
    case SDLK_KP_DIVIDE:
      return 111;
    case SDLK_NUMLOCKCLEAR:
      return 144;
    case SDLK_SCROLLLOCK:
      return 145;
    case SDLK_SEMICOLON:
      return 186;
    case SDLK_EQUALS:
      return 187;
    case SDLK_COMMA:
      return 188;
    case SDLK_MINUS:
      return 189;
    case SDLK_PERIOD:
      return 190;
    case SDLK_SLASH:
      return 191;
    case SDLK_BACKQUOTE:
      return 192;
    case SDLK_LEFTBRACKET:
      return 219;
    case SDLK_BACKSLASH:
      return 220;
    case SDLK_RIGHTBRACKET:
      return 221;
    case SDLK_QUOTE:
      return 222;
    // Any other key has no code, and 0 is the answer for it.
    default:
      return 0;
  }
}

std::uint16_t sidedKeyOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_LSHIFT:
      return vk::LeftShift;
    case SDLK_RSHIFT:
      return vk::RightShift;
    case SDLK_LCTRL:
      return vk::LeftControl;
    case SDLK_RCTRL:
      return vk::RightControl;
    case SDLK_LALT:
      return vk::LeftMenu;
    case SDLK_RALT:
      return vk::RightMenu;
    default:
      return 0;
  }
}

}  // namespace platform
