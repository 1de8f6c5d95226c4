#pragma once
// Which of SDL's renderers draws the game's window.
//
// With a graphics card, OpenGL draws a frame for next to nothing. Where the
// only OpenGL is a software rasterizer (Mesa's llvmpipe or softpipe: a
// machine without a card, a virtual display, a remote session), it runs a
// whole 3D pipeline on the processor for every picture, and SDL's own
// software renderer, which blends straight into the window's pixels, draws
// the same frame at a fraction of the cost: at rest on the main menu a sixth
// of the processor. The game then switches to it. Where the machine plainly
// has no graphics device, it takes the software renderer straight away:
// making an OpenGL context only to find a software rasterizer behind it
// costs a tenth of a second of start-up. The player can overrule the choice
// with VANTORIX_RENDERER=auto|accelerated|software.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class TRendererRequest { Automatic, Accelerated, Software };

// The environment variable that overrules the choice.
inline constexpr const char* RendererVariable = "VANTORIX_RENDERER";

// VANTORIX_RENDERER's value: none or empty is Automatic; "auto",
// "accelerated" (or "gpu") and "software", in any case; anything else is
// not understood (nothing).
std::optional<TRendererRequest> parseRendererRequest(const char* text);

// True when OpenGL's renderer string (GL_RENDERER) names a rasterizer that
// runs on the processor.
bool isSoftwareRasterizer(std::string_view openGlRenderer);

// False where OpenGL can only be a software rasterizer because the machine
// has no graphics device at all (on Linux: no /dev/dri and no NVIDIA
// device); true wherever that cannot be told without asking OpenGL.
bool mayHaveGraphicsDevice();

// Whether the window is drawn by SDL's software renderer, given the request
// and what the accelerated renderer turned out to be: SDL's name for it
// ("opengl", "opengles2", "software", ...) and, for OpenGL, its GL_RENDERER
// string.
bool drawInSoftware(TRendererRequest request, std::string_view acceleratedName,
                    std::string_view openGlRenderer);

}  // namespace platform
