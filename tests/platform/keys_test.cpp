/*
 * Checks how SDL key codes turn into the game's numeric key codes. virtualKeyOf gives one code per
 * key and folds twin keys together: both Enter keys give 13 and both Ctrl keys give 17. It gives 0
 * for a key it has no code for. sidedKeyOf works the other way round: it gives a separate code to
 * the left and the right Shift, Ctrl and Alt, and 0 to every other key.
 */
#include "platform/keys.h"

#include <SDL.h>

#include <cstdint>

#include <gtest/gtest.h>

#include "platform/key_codes.h"

TEST(Keys, SdlKeysMapToVirtualKeyCodes) {
  // Each pair is a key and the number the test expects for it; on a mismatch, SDL_GetKeyName
  // labels which key went wrong.
  const std::pair<SDL_Keycode, int> cases[] = {
      {SDLK_BACKSPACE, 8}, {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_LCTRL, 17},
      {SDLK_RCTRL, 17},    {SDLK_ESCAPE, 27}, {SDLK_SPACE, 32},    {SDLK_LEFT, 37},
      {SDLK_UP, 38},       {SDLK_RIGHT, 39},  {SDLK_DOWN, 40},     {SDLK_0, 48},
      {SDLK_9, 57},        {SDLK_a, 65},      {SDLK_p, 80},        {SDLK_z, 90},
      {SDLK_F1, 112},      {SDLK_F12, 123},   {SDLK_DELETE, 46},   {SDLK_KP_0, 96},
      {SDLK_KP_9, 105},    {SDLK_TAB, 9},     {SDLK_LSHIFT, 16},   {SDLK_MINUS, 189},
  };
  for (auto [key, code] : cases) {
    EXPECT_EQ(platform::virtualKeyOf(key), code) << SDL_GetKeyName(key);
  }
}

// Zero is the answer for a key with no code, so a caller cannot tell an unmapped key from a key
// mapped to 0.
TEST(Keys, KeysWithoutACodeMapToZero) {
  EXPECT_EQ(platform::virtualKeyOf(SDLK_AUDIOPLAY), 0);
  EXPECT_EQ(platform::virtualKeyOf(SDLK_UNKNOWN), 0);
}

TEST(Keys, NamedLetterKeysAreTheCodesOfTheirKeys) {
  const std::pair<SDL_Keycode, std::uint16_t> cases[] = {
      {SDLK_a, vk::KeyA}, {SDLK_g, vk::KeyG}, {SDLK_p, vk::KeyP},
      {SDLK_r, vk::KeyR}, {SDLK_z, vk::KeyZ},
  };
  for (auto [key, code] : cases) {
    EXPECT_EQ(platform::virtualKeyOf(key), code) << SDL_GetKeyName(key);
  }
}

// The last three keys show that letters, Space and Caps Lock get no sided code, so a non-zero
// result from sidedKeyOf always means one of the six sided modifiers.
TEST(Keys, EachShiftCtrlAndAltAlsoHasACodeOfItsOwn) {
  const std::pair<SDL_Keycode, std::uint16_t> cases[] = {
      {SDLK_LSHIFT, vk::LeftShift},
      {SDLK_RSHIFT, vk::RightShift},
      {SDLK_LCTRL, vk::LeftControl},
      {SDLK_RCTRL, vk::RightControl},
      {SDLK_LALT, vk::LeftMenu},
      {SDLK_RALT, vk::RightMenu},
      {SDLK_a, 0},
      {SDLK_SPACE, 0},
      {SDLK_CAPSLOCK, 0},
  };
  for (auto [key, code] : cases) {
    EXPECT_EQ(platform::sidedKeyOf(key), code) << SDL_GetKeyName(key);
  }
}
