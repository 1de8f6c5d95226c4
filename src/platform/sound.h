#pragma once
// TOmegaSound3D: one-shot sounds (WAV) and looping tracker modules (XM), each
// played by name. Without an audio device, or without a file, the game runs
// silent: nothing here ever fails the game. The bookkeeping of what was asked
// (which module plays, how often a sound was played) is kept either way, so
// the music rules can be checked without a sound card.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/sdl_handles.h"
#include "platform/sound_volume.h"

struct TSoundEntry {
  std::string Name;
  std::filesystem::path File;
  int Volume = 100;  // percent
};

class TOmegaSound3D {
 public:
  TOmegaSound3D() = default;
  ~TOmegaSound3D();
  TOmegaSound3D(const TOmegaSound3D&) = delete;
  TOmegaSound3D& operator=(const TOmegaSound3D&) = delete;

  void AddSound(const std::string& name, const std::filesystem::path& file, int volume);
  void AddModule(const std::string& name, const std::filesystem::path& file, int volume);

  // Opens the audio device (unless `silent`) and loads the sounds. Files are
  // relative to `folder`.
  void Initialize(const std::filesystem::path& folder, bool silent);
  bool AudioOpen() const { return audioOpen_; }

  void Play(const std::string& name);
  void PlayModule(const std::string& name);
  void StopModule(const std::string& name);
  void ReleaseModule(const std::string& name);
  // Stops everything and closes the device.
  void Shutdown();

  // The music's and the effects' level, 0 to FullVolume (clamped), heard at
  // once. Kept without a device too, and given to the mixer as it opens.
  void SetMusicVolume(int level);
  void SetEffectsVolume(int level);
  int MusicVolume() const { return musicLevel_; }
  int EffectsVolume() const { return effectsLevel_; }
  // What the mixer is given, 0 to MIX_MAX_VOLUME: the music's volume (the
  // module's own volume, of the one playing or last played, at the music's
  // level) and every channel's (the effects' level; each effect keeps its own
  // volume within it).
  int MixerMusicVolume() const;
  int MixerEffectsVolume() const;

  bool ModulePlaying(const std::string& name) const;
  std::string PlayingModule() const { return playingModule_; }
  int PlayCount(const std::string& name) const;
  int ModuleStartCount(const std::string& name) const;
  bool Loaded(const std::string& name) const;

 private:
  struct Sound {
    TSoundEntry entry;
    platform::ChunkPtr chunk;
  };
  struct Module {
    TSoundEntry entry;
    platform::MusicPtr music;
  };

  std::filesystem::path folder_;
  std::vector<Sound> sounds_;
  std::vector<Module> modules_;
  bool audioOpen_ = false;
  std::string playingModule_;
  int musicLevel_ = FullVolume;
  int effectsLevel_ = FullVolume;
  // The own volume (percent) of the module playing or last played.
  int moduleVolume_ = 100;
  std::map<std::string, int> playCounts_;
  std::map<std::string, int> moduleStarts_;
};
