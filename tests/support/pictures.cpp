/*
 * Builds PNG bytes in memory for tests. Pixels are written into a 32-bit ARGB SDL surface, which
 * SDL_image saves into a temporary folder. The file is then read back whole before the folder is
 * removed.
 */
#include "support/pictures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/headless_game.h"

namespace testing_support {

std::vector<std::uint8_t> makePng(int w, int h,
                                  const std::function<std::uint32_t(int, int)>& colour) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr)
    throw std::runtime_error("cannot make a test picture");
  for (int y = 0; y < h; ++y) {
    // Rows are stepped by the surface's pitch, which may be wider than w times 4 bytes.
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                 y * surface->pitch);
    for (int x = 0; x < w; ++x)
      row[x] = colour(x, y);
  }
  TempFolder folder;
  const auto file = folder.path() / "picture.png";
  const int saved = IMG_SavePNG(surface, file.string().c_str());
  SDL_FreeSurface(surface);
  if (saved != 0)
    throw std::runtime_error("cannot save a test picture");
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> solidPng(int w, int h, std::uint32_t argb) {
  return makePng(w, h, [argb](int, int) { return argb; });
}

}  // namespace testing_support
