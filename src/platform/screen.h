#pragma once
// TOmegaScreen: the 800 x 600 drawing surface of the game.
//
// Every frame is drawn at scale 1 into an 800 x 600 target; presenting copies
// that target to the window, scaled with its aspect kept and letterboxed. So
// rotated pictures land where they should whatever the window size, and tests
// read exact 800 x 600 pixels. The window can be resized and maximised, and
// full screen takes the desktop's resolution: the surface only scales. The
// headless form draws into an offscreen surface of the same size and shows
// nothing.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/screen_size.h"
#include "platform/sdl_handles.h"

namespace platform {

struct PixelSize {
  int width = 0;
  int height = 0;
};

// Where the 800 x 600 surface is shown in an output of `output` pixels: as
// large as fits with its aspect kept, centred; the rest is black bars.
SDL_Rect letterboxRect(PixelSize output);

// A position in a window of `window` points, whose renderer draws `output`
// pixels (more than the points on a high-density display), as a point of the
// surface: the surface pixel drawn where the window pixel's centre lies. A
// position on a bar falls outside 0..799 x 0..599, so it hits nothing.
SDL_Point windowToSurface(int x, int y, PixelSize window, PixelSize output);

}  // namespace platform

class TOmegaScreen {
 public:
  static constexpr int Width = ScreenWidth;
  static constexpr int Height = ScreenHeight;

  TOmegaScreen() = default;
  TOmegaScreen(const TOmegaScreen&) = delete;
  TOmegaScreen& operator=(const TOmegaScreen&) = delete;

  // Creates a hidden, resizable window of an 800 x 600 client area and its
  // renderer.
  void CreateWindowed(const std::string& caption);
  // Creates the offscreen surface used when there is no display.
  void CreateHeadless();
  bool Initialized() const { return renderer_ != nullptr; }
  bool Headless() const { return window_ == nullptr; }

  void Show();
  void SetCaption(const std::string& caption);
  void SetIcon(SDL_Surface* icon);

  void Clear(int red, int green, int blue, int alpha);
  void BeginScene();
  void EndScene();
  void Present();
  void PlotPoint(int x, int y, int red, int green, int blue, int alpha);
  // Blended over what is drawn.
  void FillRect(int x, int y, int w, int h, int red, int green, int blue, int alpha);
  // Draws from now on go into the rectangle (x, y, w, h) of the frame, in
  // its own coordinates (its top left is (0, 0)), and nothing outside it:
  // a race split between players draws each player's view this way.
  void SetView(int x, int y, int w, int h);
  // The whole frame again.
  void ResetView();

  // A picture of one frame kept to draw again later, as the background of
  // something shown over a screen that stands still: the next frame handed
  // to Present is kept (false: not after all). A frame that is never
  // presented keeps nothing.
  void KeepNextFrame(bool keep = true) { keepNext_ = keep; }
  bool HasKeptFrame() const { return kept_ != nullptr; }
  // The kept frame over the whole surface, replacing what lies under it.
  void DrawKeptFrame();
  void ForgetKeptFrame() { kept_.reset(); }

  // Switches between the window and full screen on the desktop's own
  // resolution; the logical surface stays 800 x 600.
  void ToggleFullScreen();
  bool FullScreen() const { return fullScreen_; }

  // Linear filtering is set before any texture exists; this applies the
  // choice to textures created later as well.
  void SetTextureFilter(bool linear);
  bool LinearFilter() const { return linearFilter_; }

  // Maps a window position (as SDL reports it, in the client area) to the
  // logical 800 x 600 surface, for the window's size of the moment.
  SDL_Point WindowToLogical(int x, int y) const;
  // The point of the surface under the pointer, when the pointer is over the
  // window and the windowing system has said where; none headless or while
  // the pointer is elsewhere.
  std::optional<SDL_Point> PointerOnSurface() const;
  // Where the surface lies in the window's renderer output.
  SDL_Rect OutputRect() const;

  SDL_Renderer* Renderer() const { return renderer_.get(); }
  SDL_Window* Window() const { return window_.get(); }
  // SDL's name for the renderer ("opengl", "software", ...).
  std::string RendererName() const;
  // The same with why: the OpenGL rasterizer found, and whether the
  // software renderer was chosen over it (see platform/renderer_choice.h).
  std::string RendererDescription() const;
  std::uint64_t PresentedFrames() const { return presentedFrames_; }

  // The frame on the drawing surface as 800 x 600 pixels, 0xAARRGGBB:
  // offscreen the last drawn one; in a window the one being drawn, before
  // Present hands it over.
  std::vector<std::uint32_t> ReadPixels() const;
  std::uint32_t PixelAt(int x, int y) const;
  bool SavePng(const std::filesystem::path& file) const;

 private:
  // The window's renderer, as platform/renderer_choice.h decides.
  void createRenderer();
  void createCanvas();
  void keepFrame();
  void chooseFrameTarget();
  platform::PixelSize outputSize() const;

  platform::WindowPtr window_;
  platform::SurfacePtr surface_;  // headless target
  platform::RendererPtr renderer_;
  platform::TexturePtr canvas_;  // windowed target when the window is not 800 x 600
  platform::TexturePtr kept_;
  // Why the window has the renderer it has, for RendererDescription.
  std::string rendererNote_;
  bool keepNext_ = false;
  // This frame is drawn straight into the window (it is 800 x 600).
  bool direct_ = false;
  // Set by the frame's first Clear or BeginScene, until Present.
  bool targetChosen_ = false;
  bool fullScreen_ = false;
  bool linearFilter_ = true;
  std::uint64_t presentedFrames_ = 0;
  // Set by VANTORIX_ANNOUNCE_FIRST_FRAME in the environment: the first frame
  // handed to the window writes "vantorix: first frame presented" to the
  // standard output, so the start-up time can be measured from outside
  // (bench/budgets). Nothing else changes.
  bool announceFirstFrame_ = false;
};
