// The same frames drawn by every renderer the game's window can have, and by
// the offscreen surface the tests draw on, compared pixel by pixel. Needs a
// display (tests/program/renderers.sh starts one). The software renderer in
// the window must give exactly the offscreen pixels; OpenGL, where the game
// would choose it, may round a blend otherwise, and no more than that.
//
// The frames are read from the 800 x 600 canvas the window's renderer draws
// on when the window is larger than the surface (a player's scaled window):
// a frame drawn straight into the window cannot be read back once presented.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "support/headless_game.h"

namespace {

using Pixels = std::vector<std::uint32_t>;

struct Drawn {
  std::string renderer;
  Pixels menu;
  Pixels race;
};

enum class Target { Offscreen, WindowSoftware, WindowAccelerated };

Drawn draw(Target target) {
  if (target != Target::Offscreen)
    setenv("VANTORIX_RENDERER", target == Target::WindowSoftware ? "software" : "accelerated", 1);
  testing_support::GameSetup setup;
  setup.windowed = target != Target::Offscreen;
  testing_support::HeadlessGame game(setup);
  game.start();
  TForm1& form = game.form();
  if (setup.windowed) {
    SDL_SetWindowSize(form.OmegaScreen1.Window(), 1000, 750);
    game.pumpEvents();
  }
  Drawn drawn;
  drawn.renderer = form.OmegaScreen1.RendererDescription();
  // The cursor where the player left it, the same in every game: in a
  // window it would start in the middle, headless nowhere. The window's
  // positions are a quarter larger.
  if (setup.windowed)
    game.mouseMove(875, 100);
  else
    game.mouseMove(700, 80);
  form.LeaveScreen(gsLogo);
  form.EnterScreen(gsMainMenu);
  // The buttons slide in over the first frames.
  game.frames(90);
  drawn.menu = form.OmegaScreen1.ReadPixels();
  // Past the lights, with the opponents on the move.
  game.openRace(0, 0);
  game.frames(400);
  drawn.race = form.OmegaScreen1.ReadPixels();
  return drawn;
}

int channel(std::uint32_t pixel, int shift) {
  return static_cast<int>((pixel >> shift) & 0xFF);
}

struct Difference {
  int differing = 0;  // pixels not the same
  int largest = 0;    // in any one colour channel
};

Difference compare(const Pixels& a, const Pixels& b) {
  Difference difference;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] == b[i])
      continue;
    ++difference.differing;
    for (int shift : {0, 8, 16})
      difference.largest =
          std::max(difference.largest, std::abs(channel(a[i], shift) - channel(b[i], shift)));
  }
  return difference;
}

bool report(const std::string& what, const Difference& difference, int allowedLargest) {
  const bool held = difference.largest <= allowedLargest;
  std::printf("%-40s %6d pixels differ, by at most %3d: %s\n", what.c_str(), difference.differing,
              difference.largest, held ? "ok" : "FAILED");
  return held;
}

}  // namespace

int main() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    std::puts("no display: skipped");
    return 77;
  }
  const Drawn offscreen = draw(Target::Offscreen);
  const Drawn software = draw(Target::WindowSoftware);
  const Drawn accelerated = draw(Target::WindowAccelerated);
  std::printf("window renderers: %s; %s\n", software.renderer.c_str(),
              accelerated.renderer.c_str());
  bool held = true;
  held &= report("menu, window software vs offscreen", compare(software.menu, offscreen.menu), 0);
  held &= report("race, window software vs offscreen", compare(software.race, offscreen.race), 0);
  // A blend rounded the other way, a little more where several meet.
  constexpr int Rounding = 8;
  held &= report("menu, window accelerated vs offscreen", compare(accelerated.menu, offscreen.menu),
                 Rounding);
  held &= report("race, window accelerated vs offscreen", compare(accelerated.race, offscreen.race),
                 Rounding);
  return held ? 0 : 1;
}
