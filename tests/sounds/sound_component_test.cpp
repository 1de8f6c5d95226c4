#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/sound.h"
#include "sounds/sound_checks.h"

using sound_checks::kGameSounds;

// The game's own sound component, with an audio device (the dummy driver in
// the test run), loads every effect and every module the build wrote.
TEST(SoundComponent, LoadsAllTenGameSounds) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
  {
    TOmegaSound3D sound;
    for (const auto& entry : kGameSounds) {
      if (entry.module) {
        sound.AddModule(entry.name, entry.file, 100);
      } else {
        sound.AddSound(entry.name, entry.file, 100);
      }
    }
    sound.AddSound("absent", "Sounds/absent.wav", 100);
    sound.AddModule("absentmusic", "Sounds/absent.xm", 100);
    sound.Initialize(VANTORIX_GAME_DIR, false);
    ASSERT_TRUE(sound.AudioOpen()) << "no audio device: " << SDL_GetError();

    for (const auto& entry : kGameSounds) {
      // Modules are loaded when first played.
      if (entry.module)
        sound.PlayModule(entry.name);
      EXPECT_TRUE(sound.Loaded(entry.name)) << entry.name << " from \"" << entry.file << "\"";
      if (entry.module)
        sound.StopModule(entry.name);
    }
    // The same check reports a file that is not there.
    sound.PlayModule("absentmusic");
    EXPECT_FALSE(sound.Loaded("absent"));
    EXPECT_FALSE(sound.Loaded("absentmusic"));
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
