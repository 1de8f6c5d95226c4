/*
 * Sets and clears entries of the key tables, ignoring codes beyond their size.
 */
#include "platform/keys.h"

void platform::pressKey(TKeyTable& KeysDown, std::uint16_t Key) {
  if (Key >= KeysDown.size())
    return;
  KeysDown[Key] = true;
}

void platform::releaseKey(TKeyTable& KeysDown, TKeyTable& KeysReleased, std::uint16_t Key) {
  if (Key >= KeysDown.size())
    return;
  KeysReleased[Key] = true;
  KeysDown[Key] = false;
}
