/*
 * Decides between SDL's accelerated and software renderers from the override variable's text,
 * whether a graphics device might exist, and what the accelerated renderer turned out to be. An
 * explicit request is obeyed outright. Under Automatic, the game switches only when SDL chose an
 * OpenGL renderer whose GL_RENDERER string starts with a known processor rasterizer's name.
 */
#include "platform/renderer_choice.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "platform/ascii_text.h"

namespace platform {

std::optional<TRendererRequest> parseRendererRequest(const char* text) {
  if (text == nullptr || *text == '\0')
    return TRendererRequest::Automatic;
  // Lower-cased first, so "Software" and "GPU" are accepted as well.
  const std::string value = lowerCase(text);
  if (value == "auto")
    return TRendererRequest::Automatic;
  if (value == "accelerated" || value == "gpu")
    return TRendererRequest::Accelerated;
  if (value == "software")
    return TRendererRequest::Software;
  return std::nullopt;
}

bool isSoftwareRasterizer(std::string_view openGlRenderer) {
  // Mesa's processor rasterizers, as their GL_RENDERER strings begin:
  // "llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer"
  // (the old swrast) and "SWR" (OpenSWR).
  static constexpr std::array<std::string_view, 4> Names{"llvmpipe", "softpipe",
                                                         "software rasterizer", "swr"};
  const std::string name = lowerCase(openGlRenderer);
  // A prefix match on the lower-cased string, so "llvmpipe (LLVM 15.0.6, 256 bits)" matches
  // "llvmpipe".
  return std::any_of(Names.begin(), Names.end(),
                     [&](std::string_view known) { return name.starts_with(known); });
}

bool mayHaveGraphicsDevice() {
#ifdef __linux__
  // The error_code overload keeps a failed check from throwing; such a device simply counts as
  // absent.
  std::error_code ignored;
  for (const char* device : {"/dev/dri", "/dev/nvidia0", "/dev/nvidiactl"}) {
    if (std::filesystem::exists(device, ignored))
      return true;
  }
  return false;
#else
  return true;
#endif
}

bool drawInSoftware(TRendererRequest request, std::string_view acceleratedName,
                    std::string_view openGlRenderer) {
  switch (request) {
    case TRendererRequest::Software:
      return true;
    case TRendererRequest::Accelerated:
      return false;
    case TRendererRequest::Automatic:
      break;
  }
  const bool openGl = acceleratedName == "opengl" || acceleratedName == "opengles2" ||
                      acceleratedName == "opengles";
  // Example: ("opengl", "llvmpipe (...)") gives true, while an accelerated renderer with any other
  // SDL name gives false whatever the second string holds.
  return openGl && isSoftwareRasterizer(openGlRenderer);
}

}  // namespace platform
