#include "platform/screen.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "platform/renderer_choice.h"

namespace {

[[noreturn]] void sdlFailure(const std::string& what) {
  throw std::runtime_error(what + ": " + SDL_GetError());
}

// OpenGL's name for the rasterizer behind the renderer just made, read
// through the renderer's own context; empty when it is not OpenGL.
std::string openGlRendererOf(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::string_view(info.name).find("opengl") != 0)
    return {};
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int GlRenderer = 0x1F01;
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString != nullptr ? getString(GlRenderer) : nullptr;
  return name != nullptr ? reinterpret_cast<const char*>(name) : std::string();
}

}  // namespace

namespace platform {

SDL_Rect letterboxRect(PixelSize output) {
  const double scale = std::min(static_cast<double>(output.width) / TOmegaScreen::Width,
                                static_cast<double>(output.height) / TOmegaScreen::Height);
  const int w = static_cast<int>(TOmegaScreen::Width * scale + 0.5);
  const int h = static_cast<int>(TOmegaScreen::Height * scale + 0.5);
  return SDL_Rect{(output.width - w) / 2, (output.height - h) / 2, w, h};
}

SDL_Point windowToSurface(int x, int y, PixelSize window, PixelSize output) {
  const SDL_Rect shown = letterboxRect(output);
  if (window.width <= 0 || window.height <= 0 || shown.w <= 0 || shown.h <= 0) {
    return SDL_Point{x, y};
  }
  // The centre of the window pixel, in output pixels, then in surface pixels.
  const double px = (x + 0.5) * output.width / window.width;
  const double py = (y + 0.5) * output.height / window.height;
  const double sx = (px - shown.x) * TOmegaScreen::Width / shown.w;
  const double sy = (py - shown.y) * TOmegaScreen::Height / shown.h;
  return SDL_Point{static_cast<int>(std::floor(sx)), static_cast<int>(std::floor(sy))};
}

}  // namespace platform

void TOmegaScreen::CreateWindowed(const std::string& caption) {
  // The filter hint must be in place before the first texture exists.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  window_.reset(SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 Width, Height, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE));
  if (!window_)
    sdlFailure("Cannot open the game window");
  // Below half size the menus' text is no longer readable.
  SDL_SetWindowMinimumSize(window_.get(), Width / 2, Height / 2);
  createRenderer();
  createCanvas();
  announceFirstFrame_ = std::getenv("VANTORIX_ANNOUNCE_FIRST_FRAME") != nullptr;
}

void TOmegaScreen::createRenderer() {
  const char* requested = std::getenv(platform::RendererVariable);
  std::optional<platform::TRendererRequest> request = platform::parseRendererRequest(requested);
  if (!request) {
    std::fprintf(stderr,
                 "Vantorix: %s=%s is not understood (auto, accelerated or software); the game "
                 "chooses itself.\n",
                 platform::RendererVariable, requested);
    request = platform::TRendererRequest::Automatic;
  }
  const bool tryAccelerated =
      *request == platform::TRendererRequest::Accelerated ||
      (*request == platform::TRendererRequest::Automatic && platform::mayHaveGraphicsDevice());
  if (tryAccelerated) {
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1,
                                       SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE));
  }
  if (renderer_) {
    const std::string openGl = openGlRendererOf(renderer_.get());
    if (!platform::drawInSoftware(*request, RendererName(), openGl)) {
      rendererNote_ = openGl.empty() ? "" : "on " + openGl;
      return;
    }
    rendererNote_ = "chosen over OpenGL on " + openGl;
    renderer_.reset();
  } else if (*request == platform::TRendererRequest::Software) {
    rendererNote_ = "asked for";
  } else if (!tryAccelerated) {
    rendererNote_ = "no graphics device";
  }
  // The software renderer's pixels go to the window as they are; through
  // a texture of the same software rasterizer (SDL's default on X11) they
  // would cost as much again.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
  if (!renderer_)
    sdlFailure("Cannot create the game's renderer");
}

std::string TOmegaScreen::RendererDescription() const {
  const std::string name = RendererName();
  return rendererNote_.empty() ? name : name + " (" + rendererNote_ + ")";
}

void TOmegaScreen::CreateHeadless() {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, Width, Height, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!surface_)
    sdlFailure("Cannot create the offscreen surface");
  renderer_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
  if (!renderer_)
    sdlFailure("Cannot create the offscreen renderer");
  SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_BLEND);
}

void TOmegaScreen::createCanvas() {
  canvas_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                  SDL_TEXTUREACCESS_TARGET, Width, Height));
  if (!canvas_)
    sdlFailure("Cannot create the drawing surface");
  SDL_SetTextureScaleMode(canvas_.get(), SDL_ScaleModeLinear);
  SDL_SetTextureBlendMode(canvas_.get(), SDL_BLENDMODE_NONE);
  SDL_SetRenderTarget(renderer_.get(), canvas_.get());
  SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_BLEND);
}

void TOmegaScreen::Show() {
  if (window_)
    SDL_ShowWindow(window_.get());
}

void TOmegaScreen::SetCaption(const std::string& caption) {
  if (window_)
    SDL_SetWindowTitle(window_.get(), caption.c_str());
}

void TOmegaScreen::SetIcon(SDL_Surface* icon) {
  if (window_ && icon != nullptr)
    SDL_SetWindowIcon(window_.get(), icon);
}

void TOmegaScreen::Clear(int red, int green, int blue, int alpha) {
  if (!renderer_)
    return;
  if (!targetChosen_)
    chooseFrameTarget();
  SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_.get(), static_cast<Uint8>(red), static_cast<Uint8>(green),
                         static_cast<Uint8>(blue), static_cast<Uint8>(alpha));
  SDL_RenderClear(renderer_.get());
  SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_BLEND);
}

void TOmegaScreen::BeginScene() {
  if (!targetChosen_)
    chooseFrameTarget();
}

void TOmegaScreen::chooseFrameTarget() {
  if (!canvas_)
    return;
  // A frame at the window's own size is drawn straight into it: copying a
  // finished canvas across is a full-screen pass of its own, a large share
  // of a frame on a renderer without a graphics card. A window of any other
  // size gets the canvas, scaled into it by Present.
  SDL_Renderer* renderer = renderer_.get();
  SDL_SetRenderTarget(renderer, nullptr);
  platform::PixelSize size{Width, Height};
  SDL_GetRendererOutputSize(renderer, &size.width, &size.height);
  direct_ = size.width == Width && size.height == Height;
  if (!direct_)
    SDL_SetRenderTarget(renderer, canvas_.get());
  targetChosen_ = true;
}

void TOmegaScreen::EndScene() {}

platform::PixelSize TOmegaScreen::outputSize() const {
  platform::PixelSize size{Width, Height};
  SDL_Renderer* renderer = renderer_.get();
  if (renderer == nullptr) {
    return size;
  }
  // The renderer reports the size of its current target, which between frames
  // is the 800 x 600 canvas; the window's own output is wanted.
  SDL_Texture* target = SDL_GetRenderTarget(renderer);
  if (target == nullptr) {
    SDL_GetRendererOutputSize(renderer, &size.width, &size.height);
    return size;
  }
  SDL_SetRenderTarget(renderer, nullptr);
  SDL_GetRendererOutputSize(renderer, &size.width, &size.height);
  SDL_SetRenderTarget(renderer, target);
  return size;
}

SDL_Rect TOmegaScreen::OutputRect() const {
  return platform::letterboxRect(outputSize());
}

void TOmegaScreen::Present() {
  ++presentedFrames_;
  if (keepNext_) {
    keepNext_ = false;
    keepFrame();
  }
  if (!canvas_)
    return;
  SDL_Renderer* renderer = renderer_.get();
  if (!targetChosen_)
    chooseFrameTarget();
  targetChosen_ = false;
  if (direct_) {
    SDL_RenderPresent(renderer);
  } else {
    SDL_SetRenderTarget(renderer, nullptr);
    const platform::PixelSize size = outputSize();
    const SDL_Rect output = platform::letterboxRect(size);
    // The canvas replaces what lies under it, as the offscreen surface is
    // drawn on directly: blending it over black would darken its
    // translucent pixels once more. The bars round it are cleared.
    if (output.w != size.width || output.h != size.height) {
      SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
      SDL_RenderClear(renderer);
    }
    SDL_RenderCopy(renderer, canvas_.get(), nullptr, &output);
    SDL_RenderPresent(renderer);
    SDL_SetRenderTarget(renderer, canvas_.get());
  }
  if (announceFirstFrame_) {
    announceFirstFrame_ = false;
    std::fputs("vantorix: first frame presented\n", stdout);
    std::fflush(stdout);
  }
}

// Read back while the frame is still on its target: once presented, a window's
// own buffer holds nothing that can be relied on.
void TOmegaScreen::keepFrame() {
  const std::vector<std::uint32_t> pixels = ReadPixels();
  kept_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                Width, Height));
  if (!kept_)
    return;
  SDL_UpdateTexture(kept_.get(), nullptr, pixels.data(), Width * 4);
  SDL_SetTextureBlendMode(kept_.get(), SDL_BLENDMODE_NONE);
}

void TOmegaScreen::DrawKeptFrame() {
  if (!kept_ || !renderer_)
    return;
  const SDL_Rect whole{0, 0, Width, Height};
  SDL_RenderCopy(renderer_.get(), kept_.get(), nullptr, &whole);
}

void TOmegaScreen::FillRect(int x, int y, int w, int h, int red, int green, int blue, int alpha) {
  if (!renderer_)
    return;
  SDL_SetRenderDrawColor(renderer_.get(), static_cast<Uint8>(red), static_cast<Uint8>(green),
                         static_cast<Uint8>(blue), static_cast<Uint8>(alpha));
  const SDL_Rect rect{x, y, w, h};
  SDL_RenderFillRect(renderer_.get(), &rect);
}

void TOmegaScreen::SetView(int x, int y, int w, int h) {
  if (!renderer_)
    return;
  const SDL_Rect view{x, y, w, h};
  SDL_RenderSetViewport(renderer_.get(), &view);
}

void TOmegaScreen::ResetView() {
  if (!renderer_)
    return;
  SDL_RenderSetViewport(renderer_.get(), nullptr);
}

void TOmegaScreen::PlotPoint(int x, int y, int red, int green, int blue, int alpha) {
  if (!renderer_)
    return;
  SDL_SetRenderDrawColor(renderer_.get(), static_cast<Uint8>(red), static_cast<Uint8>(green),
                         static_cast<Uint8>(blue), static_cast<Uint8>(alpha));
  SDL_RenderDrawPoint(renderer_.get(), x, y);
}

void TOmegaScreen::ToggleFullScreen() {
  fullScreen_ = !fullScreen_;
  if (window_) {
    SDL_SetWindowFullscreen(window_.get(), fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }
}

void TOmegaScreen::SetTextureFilter(bool linear) {
  linearFilter_ = linear;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, linear ? "linear" : "nearest");
}

SDL_Point TOmegaScreen::WindowToLogical(int x, int y) const {
  if (!window_)
    return SDL_Point{x, y};
  // SDL reports mouse positions in window points; the output is in renderer
  // pixels, which differ on high-density displays.
  platform::PixelSize window{Width, Height};
  SDL_GetWindowSize(window_.get(), &window.width, &window.height);
  return platform::windowToSurface(x, y, window, outputSize());
}

std::optional<SDL_Point> TOmegaScreen::PointerOnSurface() const {
  if (!window_)
    return std::nullopt;
  // The windowing system's waiting events may be the ones that say the
  // pointer is over the window; they stay queued for the form.
  SDL_PumpEvents();
  if (SDL_GetMouseFocus() != window_.get())
    return std::nullopt;
  SDL_Point p{0, 0};
  SDL_GetMouseState(&p.x, &p.y);
  return WindowToLogical(p.x, p.y);
}

std::string TOmegaScreen::RendererName() const {
  SDL_RendererInfo info{};
  if (!renderer_ || SDL_GetRendererInfo(renderer_.get(), &info) != 0)
    return "none";
  return info.name;
}

std::vector<std::uint32_t> TOmegaScreen::ReadPixels() const {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(Width) * Height);
  if (!renderer_)
    return pixels;
  SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                       Width * 4);
  return pixels;
}

std::uint32_t TOmegaScreen::PixelAt(int x, int y) const {
  std::uint32_t pixel = 0;
  if (!renderer_ || x < 0 || y < 0 || x >= Width || y >= Height)
    return 0;
  SDL_Rect one{x, y, 1, 1};
  SDL_RenderReadPixels(renderer_.get(), &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
  return pixel;
}

bool TOmegaScreen::SavePng(const std::filesystem::path& file) const {
  auto pixels = ReadPixels();
  platform::SurfacePtr shot(SDL_CreateRGBSurfaceWithFormatFrom(
      pixels.data(), Width, Height, 32, Width * 4, SDL_PIXELFORMAT_ARGB8888));
  if (!shot)
    return false;
  return IMG_SavePNG(shot.get(), file.string().c_str()) == 0;
}
