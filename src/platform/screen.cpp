#include "platform/screen.h"

#include <SDL_image.h>

#include <algorithm>
#include <stdexcept>

namespace {

[[noreturn]] void sdlFailure(const std::string& what) {
  throw std::runtime_error(what + ": " + SDL_GetError());
}

}  // namespace

void TOmegaScreen::CreateWindowed(const std::string& caption) {
  // The filter hint must be in place before the first texture exists.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  window_.reset(SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 Width, Height, SDL_WINDOW_HIDDEN));
  if (!window_) sdlFailure("Cannot open the game window");
  renderer_.reset(SDL_CreateRenderer(window_.get(), -1,
                                     SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE));
  if (!renderer_) {
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
  }
  if (!renderer_) sdlFailure("Cannot create the game's renderer");
  createCanvas();
}

void TOmegaScreen::CreateHeadless() {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, Width, Height, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!surface_) sdlFailure("Cannot create the offscreen surface");
  renderer_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
  if (!renderer_) sdlFailure("Cannot create the offscreen renderer");
  SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_BLEND);
}

void TOmegaScreen::createCanvas() {
  canvas_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                  SDL_TEXTUREACCESS_TARGET, Width, Height));
  if (!canvas_) sdlFailure("Cannot create the drawing surface");
  SDL_SetTextureScaleMode(canvas_.get(), SDL_ScaleModeLinear);
  SDL_SetRenderTarget(renderer_.get(), canvas_.get());
  SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_BLEND);
}

void TOmegaScreen::Show() {
  if (window_) SDL_ShowWindow(window_.get());
}

void TOmegaScreen::SetCaption(const std::string& caption) {
  if (window_) SDL_SetWindowTitle(window_.get(), caption.c_str());
}

void TOmegaScreen::SetIcon(SDL_Surface* icon) {
  if (window_ && icon != nullptr) SDL_SetWindowIcon(window_.get(), icon);
}

void TOmegaScreen::Clear(int red, int green, int blue, int alpha) {
  if (!renderer_) return;
  SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_.get(), static_cast<Uint8>(red), static_cast<Uint8>(green),
                         static_cast<Uint8>(blue), static_cast<Uint8>(alpha));
  SDL_RenderClear(renderer_.get());
  SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_BLEND);
}

void TOmegaScreen::BeginScene() {
  if (canvas_) SDL_SetRenderTarget(renderer_.get(), canvas_.get());
}

void TOmegaScreen::EndScene() {}

SDL_Rect TOmegaScreen::outputRect() const {
  int outW = Width;
  int outH = Height;
  if (renderer_) SDL_GetRendererOutputSize(renderer_.get(), &outW, &outH);
  const double scale =
      std::min(static_cast<double>(outW) / Width, static_cast<double>(outH) / Height);
  const int w = static_cast<int>(Width * scale + 0.5);
  const int h = static_cast<int>(Height * scale + 0.5);
  return SDL_Rect{(outW - w) / 2, (outH - h) / 2, w, h};
}

void TOmegaScreen::Present() {
  ++presentedFrames_;
  if (!canvas_) return;
  SDL_Renderer* renderer = renderer_.get();
  SDL_SetRenderTarget(renderer, nullptr);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  const SDL_Rect output = outputRect();
  SDL_RenderCopy(renderer, canvas_.get(), nullptr, &output);
  SDL_RenderPresent(renderer);
  SDL_SetRenderTarget(renderer, canvas_.get());
}

void TOmegaScreen::PlotPoint(int x, int y, int red, int green, int blue, int alpha) {
  if (!renderer_) return;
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
  if (!window_) return SDL_Point{x, y};
  // SDL reports mouse positions in window points; the output rectangle is in
  // renderer pixels, which differ on high-density displays.
  int winW = Width;
  int winH = Height;
  SDL_GetWindowSize(window_.get(), &winW, &winH);
  int outW = winW;
  int outH = winH;
  SDL_GetRendererOutputSize(renderer_.get(), &outW, &outH);
  const double px = winW > 0 ? static_cast<double>(x) * outW / winW : x;
  const double py = winH > 0 ? static_cast<double>(y) * outH / winH : y;
  const SDL_Rect output = outputRect();
  if (output.w <= 0 || output.h <= 0) return SDL_Point{x, y};
  return SDL_Point{static_cast<int>((px - output.x) * Width / output.w),
                   static_cast<int>((py - output.y) * Height / output.h)};
}

std::string TOmegaScreen::RendererName() const {
  SDL_RendererInfo info{};
  if (!renderer_ || SDL_GetRendererInfo(renderer_.get(), &info) != 0) return "none";
  return info.name;
}

std::vector<std::uint32_t> TOmegaScreen::ReadPixels() const {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(Width) * Height);
  if (!renderer_) return pixels;
  SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                       Width * 4);
  return pixels;
}

std::uint32_t TOmegaScreen::PixelAt(int x, int y) const {
  std::uint32_t pixel = 0;
  if (!renderer_ || x < 0 || y < 0 || x >= Width || y >= Height) return 0;
  SDL_Rect one{x, y, 1, 1};
  SDL_RenderReadPixels(renderer_.get(), &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
  return pixel;
}

bool TOmegaScreen::SavePng(const std::filesystem::path& file) const {
  auto pixels = ReadPixels();
  platform::SurfacePtr shot(SDL_CreateRGBSurfaceWithFormatFrom(
      pixels.data(), Width, Height, 32, Width * 4, SDL_PIXELFORMAT_ARGB8888));
  if (!shot) return false;
  return IMG_SavePNG(shot.get(), file.string().c_str()) == 0;
}
