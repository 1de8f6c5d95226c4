#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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

// The music's level scales the module's own volume for the mixer, the effects'
// level sets every channel's; at full level the mixer is given what it always
// was. Set before the device opens, a level is given to it as it opens.
TEST(SoundComponent, TheVolumeLevelsReachTheMixer) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
  {
    TOmegaSound3D sound;
    sound.AddModule("menumusic", "Sounds/1.xm", 100);
    sound.AddModule("halfmusic", "Sounds/2.xm", 50);
    sound.AddSound("check1", "Sounds/Lighter 03.wav", 100);
    sound.SetMusicVolume(4);
    sound.SetEffectsVolume(3);
    sound.Initialize(VANTORIX_GAME_DIR, false);
    ASSERT_TRUE(sound.AudioOpen()) << "no audio device: " << SDL_GetError();
    EXPECT_EQ(Mix_VolumeMusic(-1), 51);
    EXPECT_EQ(Mix_Volume(-1, -1), 38);

    const struct {
      const char* module;
      int music, effects;
      int mixerMusic, mixerEffects;
    } cases[] = {
        {"menumusic", 10, 10, MIX_MAX_VOLUME, MIX_MAX_VOLUME},
        {"menumusic", 0, 0, 0, 0},
        {"menumusic", 5, 1, 64, 12},
        {"menumusic", 15, -3, MIX_MAX_VOLUME, 0},
        {"halfmusic", 10, 9, 64, 115},
        {"halfmusic", 3, 10, 19, MIX_MAX_VOLUME},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.module) + " " + std::to_string(c.music) + " " +
                   std::to_string(c.effects));
      sound.PlayModule(c.module);
      sound.SetMusicVolume(c.music);
      sound.SetEffectsVolume(c.effects);
      EXPECT_EQ(sound.MusicVolume(), std::clamp(c.music, 0, FullVolume));
      EXPECT_EQ(sound.EffectsVolume(), std::clamp(c.effects, 0, FullVolume));
      EXPECT_EQ(Mix_VolumeMusic(-1), c.mixerMusic);
      EXPECT_EQ(Mix_Volume(-1, -1), c.mixerEffects);
      EXPECT_EQ(sound.MixerMusicVolume(), c.mixerMusic);
      EXPECT_EQ(sound.MixerEffectsVolume(), c.mixerEffects);
      sound.Play("check1");
      EXPECT_EQ(Mix_Volume(-1, -1), c.mixerEffects) << "a channel played keeps the level";
    }
    // A module started later plays at the level set before it.
    sound.StopModule("halfmusic");
    sound.SetMusicVolume(6);
    sound.PlayModule("menumusic");
    EXPECT_EQ(Mix_VolumeMusic(-1), 76);
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Without a device the levels are kept and what the mixer would be given is
// known, for the tests of the game around the sound.
TEST(SoundComponent, WithoutADeviceTheLevelsAreKept) {
  TOmegaSound3D sound;
  sound.AddModule("halfmusic", "Sounds/2.xm", 50);
  sound.Initialize(VANTORIX_GAME_DIR, true);
  ASSERT_FALSE(sound.AudioOpen());
  EXPECT_EQ(sound.MixerMusicVolume(), MIX_MAX_VOLUME);
  EXPECT_EQ(sound.MixerEffectsVolume(), MIX_MAX_VOLUME);
  sound.SetMusicVolume(5);
  sound.SetEffectsVolume(2);
  sound.PlayModule("halfmusic");
  EXPECT_EQ(sound.MusicVolume(), 5);
  EXPECT_EQ(sound.EffectsVolume(), 2);
  EXPECT_EQ(sound.MixerMusicVolume(), 32);
  EXPECT_EQ(sound.MixerEffectsVolume(), 25);
}
