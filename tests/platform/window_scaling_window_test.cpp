// The game's real window (on SDL's display-less video driver): resized and
// switched to full screen, it shows the whole surface letterboxed, and mouse
// positions reach the GUI as the surface points beneath them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/application.h"
#include "platform/gui.h"
#include "platform/screen.h"

namespace {

struct QuietForm : TForm {
  void FormKeyDown(std::uint16_t) override {}
  void FormKeyUp(std::uint16_t) override {}
};

struct ScalingWindow : ::testing::Test {
  ScalingWindow() {
    screen.CreateWindowed("Vantorix");
    SDL_SetWindowPosition(screen.Window(), 0, 0);
    screen.Show();
    form.LoopScreen = &screen;
    form.LoopGui = &gui;
    application.ProcessMessages(form);
  }

  void resize(int width, int height) {
    SDL_SetWindowSize(screen.Window(), width, height);
    application.ProcessMessages(form);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(screen.Window(), &w, &h);
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
  }

  // This video driver moves the window without a word; a windowing system
  // reports the move, as done here.
  void moveTo(int x, int y) {
    SDL_SetWindowPosition(screen.Window(), x, y);
    SDL_Event moved{};
    moved.type = SDL_WINDOWEVENT;
    moved.window.windowID = SDL_GetWindowID(screen.Window());
    moved.window.event = SDL_WINDOWEVENT_MOVED;
    moved.window.data1 = x;
    moved.window.data2 = y;
    SDL_PushEvent(&moved);
    application.ProcessMessages(form);
  }

  SDL_Point logical(int x, int y) const { return screen.WindowToLogical(x, y); }

  // A pixel of what the window shows, 0xAARRGGBB.
  std::uint32_t windowPixel(int x, int y) {
    SDL_Renderer* renderer = screen.Renderer();
    SDL_Texture* canvas = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, nullptr);
    std::uint32_t pixel = 0;
    SDL_Rect one{x, y, 1, 1};
    SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    SDL_SetRenderTarget(renderer, canvas);
    return pixel;
  }

  void mouseButton(Uint32 type, int x, int y) {
    SDL_Event event{};
    event.type = type;
    event.button.windowID = SDL_GetWindowID(screen.Window());
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    application.Dispatch(form, event);
  }

  TApplication application{false};
  TOmegaScreen screen;
  TOmegaGUI gui;
  QuietForm form;
};

constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kRed = 0xFFFF0000u;

}  // namespace

TEST_F(ScalingWindow, TheWindowCanBeResizedButNotShrunkPastHalfSize) {
  EXPECT_NE(SDL_GetWindowFlags(screen.Window()) & SDL_WINDOW_RESIZABLE, 0u);
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(screen.Window(), &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  SDL_GetWindowMinimumSize(screen.Window(), &w, &h);
  EXPECT_EQ(w, 400);
  EXPECT_EQ(h, 300);
}

TEST_F(ScalingWindow, PositionsMapToTheSurfaceForTheWindowsSizeOfTheMoment) {
  // Between frames the renderer draws into the 800 x 600 canvas, whose size
  // it reports as its own; the window's size must be used all the same.
  EXPECT_EQ(logical(400, 300).x, 400);
  resize(1600, 1200);
  EXPECT_EQ(logical(800, 600).x, 400);
  EXPECT_EQ(logical(800, 600).y, 300);
  resize(1920, 1080);
  EXPECT_EQ(logical(960, 540).x, 400);
  EXPECT_EQ(logical(960, 540).y, 300);
  EXPECT_EQ(logical(239, 540).x, -1) << "the left bar";
  EXPECT_EQ(logical(240, 540).x, 0);
  resize(1280, 1024);
  EXPECT_EQ(logical(640, 31).y, -1) << "the top bar";
  EXPECT_EQ(logical(640, 32).y, 0);
  EXPECT_EQ(logical(640, 991).y, 599);
}

TEST_F(ScalingWindow, TheFrameFillsTheLetterboxAndTheBarsStayBlack) {
  resize(1920, 1080);
  screen.Clear(255, 255, 255, 255);
  SDL_Renderer* renderer = screen.Renderer();
  SDL_SetRenderDrawColor(renderer, 255, 0, 0, 255);
  const SDL_Rect block{0, 0, 100, 100};
  SDL_RenderFillRect(renderer, &block);
  screen.Present();

  EXPECT_EQ(windowPixel(100, 540), kBlack) << "left bar";
  EXPECT_EQ(windowPixel(1800, 540), kBlack) << "right bar";
  EXPECT_EQ(windowPixel(960, 540), kWhite);
  EXPECT_EQ(windowPixel(1670, 1070), kWhite) << "the surface reaches the bottom right";
  // The red block, 180 window pixels square from (240, 0); its middle, away
  // from the blended edge, and the surface point found there.
  EXPECT_EQ(windowPixel(330, 90), kRed);
  EXPECT_EQ(logical(330, 90).x, 50);
  EXPECT_EQ(logical(330, 90).y, 50);
  EXPECT_EQ(windowPixel(450, 90), kWhite);
  EXPECT_GE(logical(450, 90).x, 100);
}

TEST_F(ScalingWindow, AtItsOwnSizeTheFrameIsDrawnStraightIntoTheWindow) {
  // Every frame picks its target afresh: the window at 800 x 600, the
  // canvas when the window has another size, and the window again after.
  const int sizes[][2] = {{800, 600}, {1600, 1200}, {800, 600}};
  for (const auto& size : sizes) {
    resize(size[0], size[1]);
    screen.Clear(255, 255, 255, 255);
    SDL_Renderer* renderer = screen.Renderer();
    const bool direct = size[0] == 800;
    EXPECT_EQ(SDL_GetRenderTarget(renderer) == nullptr, direct) << size[0];
    SDL_SetRenderDrawColor(renderer, 255, 0, 0, 255);
    const SDL_Rect block{0, 0, 100, 100};
    SDL_RenderFillRect(renderer, &block);
    screen.Present();
    const int scale = size[0] / 800;
    EXPECT_EQ(windowPixel(50 * scale, 50 * scale), kRed) << size[0];
    EXPECT_EQ(windowPixel(150 * scale, 50 * scale), kWhite) << size[0];
    EXPECT_EQ(windowPixel(799 * scale, 599 * scale), kWhite) << size[0];
  }
}

TEST_F(ScalingWindow, ClicksOnTheBarsMissAButtonAtTheSurfacesEdge) {
  TOmegaGUIList* page = gui.AddPage("GUI2");
  TOmegaButton* button = page->AddButton();
  button->Width = 100;
  button->Height = 100;
  int clicks = 0;
  button->OnClick = [&] { ++clicks; };
  resize(1920, 1080);

  mouseButton(SDL_MOUSEBUTTONDOWN, 239, 90);
  mouseButton(SDL_MOUSEBUTTONUP, 239, 90);
  EXPECT_EQ(clicks, 0);
  mouseButton(SDL_MOUSEBUTTONDOWN, 241, 90);
  mouseButton(SDL_MOUSEBUTTONUP, 241, 90);
  EXPECT_EQ(clicks, 1);
  mouseButton(SDL_MOUSEBUTTONDOWN, 420, 179);
  mouseButton(SDL_MOUSEBUTTONUP, 420, 179);
  EXPECT_EQ(clicks, 1) << "(420, 179) shows surface point (100, 99), right of the button";
}

TEST_F(ScalingWindow, ThePointerKeepsItsPlaceOnTheSurfaceWhenTheWindowIsResizedUnderIt) {
  SDL_WarpMouseInWindow(screen.Window(), 400, 300);
  application.ProcessMessages(form);
  ASSERT_EQ(gui.MouseX(), 400);
  ASSERT_EQ(gui.MouseY(), 300);
  // The window grows to the right and down under a pointer that stays put:
  // the pointer now stands over the surface's point (200, 150).
  resize(1600, 1200);
  EXPECT_EQ(gui.MouseX(), 200);
  EXPECT_EQ(gui.MouseY(), 150);
}

TEST_F(ScalingWindow, ThePointerKeepsItsPlaceOnTheDesktopWhenTheWindowMovesUnderIt) {
  SDL_WarpMouseInWindow(screen.Window(), 400, 300);
  application.ProcessMessages(form);
  // The window moves right by 100 and down by 50 and doubles its size; the
  // pointer, still on the same spot of the desktop, is now at (300, 250) of
  // the window, over the surface's point (150, 125).
  moveTo(100, 50);
  EXPECT_EQ(gui.MouseX(), 300);
  EXPECT_EQ(gui.MouseY(), 250);
  resize(1600, 1200);
  EXPECT_EQ(gui.MouseX(), 150);
  EXPECT_EQ(gui.MouseY(), 125);
}

TEST_F(ScalingWindow, FullScreenShowsTheSurfaceOnTheWholeDesktop) {
  SDL_DisplayMode desktop{};
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
  screen.ToggleFullScreen();
  application.ProcessMessages(form);
  EXPECT_TRUE(screen.FullScreen());
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(screen.Window(), &w, &h);
  EXPECT_EQ(w, desktop.w);
  EXPECT_EQ(h, desktop.h);
  const SDL_Rect shown = screen.OutputRect();
  const SDL_Rect expected = platform::letterboxRect({desktop.w, desktop.h});
  EXPECT_EQ(shown.w, expected.w);
  EXPECT_EQ(shown.h, expected.h);
  EXPECT_GT(shown.w, 800) << "the desktop is larger than the window";
  EXPECT_EQ(logical(w / 2, h / 2).x, 400);
  EXPECT_EQ(logical(w / 2, h / 2).y, 300);

  EXPECT_EQ(SDL_GetWindowFlags(screen.Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP,
            static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP));

  // Back in the window (whose former size the windowing system restores; this
  // driver has none to ask), positions follow the window's size again.
  screen.ToggleFullScreen();
  application.ProcessMessages(form);
  EXPECT_FALSE(screen.FullScreen());
  EXPECT_EQ(SDL_GetWindowFlags(screen.Window()) & SDL_WINDOW_FULLSCREEN, 0u);
  resize(1000, 600);
  EXPECT_EQ(logical(100, 0).x, 0) << "bars of 100 on either side";
  EXPECT_EQ(logical(899, 599).x, 799);
}
