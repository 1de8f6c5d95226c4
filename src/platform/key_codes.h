#pragma once
// SDL's key codes turned into the Windows virtual-key codes the game's key
// tables are indexed by (platform/keys.h).
#include <SDL_keycode.h>

#include <cstdint>

namespace platform {
// The virtual-key code of an SDL key, or 0 when the key has none.
std::uint16_t virtualKeyOf(SDL_Keycode key);
// For a left or right Shift, Ctrl or Alt, the code of that one key
// (vk::LeftShift to vk::RightMenu); 0 for every other key. Such a key is both:
// its shared code above and this one go down and come up together.
std::uint16_t sidedKeyOf(SDL_Keycode key);
}  // namespace platform
