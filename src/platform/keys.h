#pragma once
// Keyboard: the Windows virtual-key codes that the game's key tables are
// indexed by, and the tables. SDL's key codes become these codes in
// platform/key_codes.h.
#include <array>
#include <cstddef>
#include <cstdint>

namespace vk {
inline constexpr std::uint16_t Back = 8;
inline constexpr std::uint16_t Tab = 9;
inline constexpr std::uint16_t Return = 13;
inline constexpr std::uint16_t Shift = 16;
inline constexpr std::uint16_t Control = 17;
inline constexpr std::uint16_t Menu = 18;  // Alt
inline constexpr std::uint16_t Pause = 19;
inline constexpr std::uint16_t Capital = 20;
inline constexpr std::uint16_t Escape = 27;
inline constexpr std::uint16_t Space = 32;
inline constexpr std::uint16_t Prior = 33;
inline constexpr std::uint16_t Next = 34;
inline constexpr std::uint16_t End = 35;
inline constexpr std::uint16_t Home = 36;
inline constexpr std::uint16_t Left = 37;
inline constexpr std::uint16_t Up = 38;
inline constexpr std::uint16_t Right = 39;
inline constexpr std::uint16_t Down = 40;
inline constexpr std::uint16_t Insert = 45;
inline constexpr std::uint16_t Delete = 46;
inline constexpr std::uint16_t Key0 = 48;
inline constexpr std::uint16_t KeyA = 65;
inline constexpr std::uint16_t KeyG = 71;
inline constexpr std::uint16_t KeyP = 80;
inline constexpr std::uint16_t KeyR = 82;
inline constexpr std::uint16_t KeyZ = 90;
inline constexpr std::uint16_t Numpad0 = 96;
inline constexpr std::uint16_t F1 = 112;
inline constexpr std::uint16_t F12 = 123;
// The two keys of Shift, Ctrl and Alt each have a code of their own as well
// (platform::sidedKeyOf), so two players can share a keyboard's modifiers.
inline constexpr std::uint16_t LeftShift = 160;
inline constexpr std::uint16_t RightShift = 161;
inline constexpr std::uint16_t LeftControl = 162;
inline constexpr std::uint16_t RightControl = 163;
inline constexpr std::uint16_t LeftMenu = 164;
inline constexpr std::uint16_t RightMenu = 165;
// Past the keyboard's codes: a pad's own keys. While a race is driven a
// pad's part stands for its player's key of the part's action; an action
// the player has no key for (the third and fourth players drive with pads
// alone) is this code instead, which no keyboard gives: pad `pad` (from 0)
// doing action number `action` (from 0, fewer than PadActionKeysPerPad).
inline constexpr std::uint16_t KeyboardCodes = 256;
inline constexpr std::uint16_t PadActionKeysPerPad = 16;
inline constexpr std::uint16_t PadsWithActionKeys = 4;
constexpr std::uint16_t padActionKey(std::size_t pad, std::size_t action) {
  return pad < PadsWithActionKeys && action < PadActionKeysPerPad
             ? static_cast<std::uint16_t>(KeyboardCodes + pad * PadActionKeysPerPad + action)
             : 0;
}
}  // namespace vk

// The game's key tables, indexed by virtual-key code (and the pads' own keys
// past them): which keys are held, and which were let go since the game last
// looked.
using TKeyTable =
    std::array<bool, vk::KeyboardCodes + vk::PadsWithActionKeys * vk::PadActionKeysPerPad>;

namespace platform {
// A key goes down: it is held. Codes past the table are ignored.
void pressKey(TKeyTable& KeysDown, std::uint16_t Key);
// A key comes up: it is no longer held, and its release waits to be seen.
void releaseKey(TKeyTable& KeysDown, TKeyTable& KeysReleased, std::uint16_t Key);
}  // namespace platform
