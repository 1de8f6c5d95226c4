/*
 * Registers named effects and modules; Initialize then opens the mixer and loads every effect at
 * once, while modules load on first play and stay loaded until released or shut down. Counts and
 * the playing module's name are updated before any device check, so the bookkeeping also works
 * silently. The destructor runs Shutdown.
 */
#include "platform/sound.h"

#include <algorithm>

TOmegaSound3D::~TOmegaSound3D() {
  Shutdown();
}

void TOmegaSound3D::AddSound(const std::string& name, const std::filesystem::path& file,
                             int volume) {
  sounds_.push_back(Sound{TSoundEntry{name, file, volume}, nullptr});
}

void TOmegaSound3D::AddModule(const std::string& name, const std::filesystem::path& file,
                              int volume) {
  modules_.push_back(Module{TSoundEntry{name, file, volume}, nullptr});
}

void TOmegaSound3D::Initialize(const std::filesystem::path& folder, bool silent) {
  folder_ = folder;
  // A second call after the device opened only changes the folder; a silent start leaves
  // audioOpen_ false, so later calls keep bookkeeping only.
  if (silent || audioOpen_)
    return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    return;
  // A failed open undoes the subsystem start, leaving the game silent.
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_Init(MIX_INIT_MOD);
  Mix_AllocateChannels(32);
  audioOpen_ = true;
  Mix_Volume(-1, MixerEffectsVolume());
  Mix_VolumeMusic(MixerMusicVolume());
  for (auto& sound : sounds_) {
    sound.chunk.reset(Mix_LoadWAV((folder_ / sound.entry.File).string().c_str()));
    if (sound.chunk) {
      // Percent maps onto the mixer's range: 50 gives 128 * 50 / 100 = 64; values outside 0..100
      // are clamped first.
      Mix_VolumeChunk(sound.chunk.get(),
                      MIX_MAX_VOLUME * std::clamp(sound.entry.Volume, 0, 100) / 100);
    }
  }
}

void TOmegaSound3D::Play(const std::string& name) {
  // Counted even with no device or an unknown name; the first loaded entry of that name plays once
  // on any free channel.
  ++playCounts_[name];
  if (!audioOpen_)
    return;
  for (auto& sound : sounds_) {
    if (sound.entry.Name == name && sound.chunk) {
      Mix_PlayChannel(-1, sound.chunk.get(), 0);
      return;
    }
  }
}

void TOmegaSound3D::PlayModule(const std::string& name) {
  auto module = std::find_if(modules_.begin(), modules_.end(),
                             [&](const Module& m) { return m.entry.Name == name; });
  // An unknown module name changes nothing, not even the counts.
  if (module == modules_.end())
    return;
  ++moduleStarts_[name];
  playingModule_ = name;
  moduleVolume_ = std::clamp(module->entry.Volume, 0, 100);
  if (!audioOpen_)
    return;
  if (!module->music) {
    // Modules load when first played: a missing file just stays silent.
    module->music.reset(Mix_LoadMUS((folder_ / module->entry.File).string().c_str()));
  }
  if (module->music) {
    Mix_VolumeMusic(MixerMusicVolume());
    Mix_PlayMusic(module->music.get(), -1);
  }
}

void TOmegaSound3D::StopModule(const std::string& name) {
  // Naming any module other than the playing one leaves the music running.
  if (playingModule_ != name)
    return;
  playingModule_.clear();
  if (audioOpen_)
    Mix_HaltMusic();
}

void TOmegaSound3D::ReleaseModule(const std::string& name) {
  StopModule(name);
  for (auto& module : modules_) {
    if (module.entry.Name == name)
      module.music.reset();
  }
}

void TOmegaSound3D::Shutdown() {
  playingModule_.clear();
  if (!audioOpen_)
    return;
  // Everything loaded is freed before Mix_CloseAudio, and audioOpen_ clears last, so a second call
  // only clears the playing name.
  Mix_HaltMusic();
  Mix_HaltChannel(-1);
  for (auto& module : modules_)
    module.music.reset();
  for (auto& sound : sounds_)
    sound.chunk.reset();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audioOpen_ = false;
}

void TOmegaSound3D::SetMusicVolume(int level) {
  musicLevel_ = std::clamp(level, 0, FullVolume);
  if (audioOpen_)
    Mix_VolumeMusic(MixerMusicVolume());
}

void TOmegaSound3D::SetEffectsVolume(int level) {
  effectsLevel_ = std::clamp(level, 0, FullVolume);
  if (audioOpen_)
    Mix_Volume(-1, MixerEffectsVolume());
  Mix_VolumeMusic(MixerMusicVolume());
}

// At full level these are the volumes the mixer has always been given: the
// module's own, and the channels' full volume.
int TOmegaSound3D::MixerMusicVolume() const {
  // Example: module at 80 percent, level 5 of 10: 128 * 80 * 5 / 1000 = 51, integer division
  // rounding down.
  return MIX_MAX_VOLUME * moduleVolume_ * musicLevel_ / (100 * FullVolume);
}

int TOmegaSound3D::MixerEffectsVolume() const {
  return MIX_MAX_VOLUME * effectsLevel_ / FullVolume;
}

bool TOmegaSound3D::ModulePlaying(const std::string& name) const {
  return playingModule_ == name;
}

int TOmegaSound3D::PlayCount(const std::string& name) const {
  auto found = playCounts_.find(name);
  return found == playCounts_.end() ? 0 : found->second;
}

int TOmegaSound3D::ModuleStartCount(const std::string& name) const {
  auto found = moduleStarts_.find(name);
  return found == moduleStarts_.end() ? 0 : found->second;
}

bool TOmegaSound3D::Loaded(const std::string& name) const {
  // A name found among the effects is answered there, even if a module shares it.
  for (const auto& sound : sounds_) {
    if (sound.entry.Name == name)
      return sound.chunk != nullptr;
  }
  for (const auto& module : modules_) {
    if (module.entry.Name == name)
      return module.music != nullptr;
  }
  return false;
}
