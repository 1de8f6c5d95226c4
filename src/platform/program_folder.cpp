/*
 * Asks SDL for the program's folder and falls back to the working folder; SDL's string is copied
 * and then freed.
 */
#include "platform/program_folder.h"

#include <SDL.h>

namespace platform {

std::filesystem::path programFolder() {
  char* base = SDL_GetBasePath();
  if (base == nullptr)
    return std::filesystem::current_path();
  std::filesystem::path folder(base);
  SDL_free(base);
  return folder;
}

}  // namespace platform
