/*
 * Each alias is a std::unique_ptr whose deleter calls the matching SDL, SDL_mixer or SDL_ttf
 * release function, so a handle is freed once, when its owner resets or is destroyed.
 */
#pragma once
// Owning handles for every SDL resource the platform layer keeps.
#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <memory>

namespace platform {

// The release function is a non-type template parameter, so the deleter is an empty type and one
// template serves every resource kind.
template <auto Destroy>
struct SdlDeleter {
  template <class T>
  void operator()(T* handle) const {
    // A null handle is skipped, so the release function is never called with null.
    if (handle != nullptr)
      Destroy(handle);
  }
};

using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter<SDL_DestroyWindow>>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter<SDL_DestroyRenderer>>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter<SDL_DestroyTexture>>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SdlDeleter<SDL_FreeSurface>>;
using FontPtr = std::unique_ptr<TTF_Font, SdlDeleter<TTF_CloseFont>>;
using ChunkPtr = std::unique_ptr<Mix_Chunk, SdlDeleter<Mix_FreeChunk>>;
using MusicPtr = std::unique_ptr<Mix_Music, SdlDeleter<Mix_FreeMusic>>;
using GameControllerPtr = std::unique_ptr<SDL_GameController, SdlDeleter<SDL_GameControllerClose>>;

}  // namespace platform
