// One main-menu frame: the night sky, stars, planets, lights, the greeting
// line, the sliding buttons and the cursor. Headless on the software
// renderer, and in a real window when a display is there (under Xvfb SDL
// picks OpenGL on llvmpipe, the renderer a player gets on this machine).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "support/headless_game.h"

namespace {

void menuFrame(benchmark::State& state, bool windowed) {
  if (windowed && std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no display");
    return;
  }
  testing_support::GameSetup setup;
  setup.windowed = windowed;
  testing_support::HeadlessGame game(setup);
  game.start();
  game.form().LeaveScreen(gsLogo);
  game.form().EnterScreen(gsMainMenu);
  game.frames(30);
  for (auto _ : state)
    game.form().OmegaTimer1Timer();
  state.SetLabel(game.form().OmegaScreen1.RendererName() + ", budget 5.55 ms");
}

void BM_MainMenuFrameHeadless(benchmark::State& state) {
  menuFrame(state, false);
}
void BM_MainMenuFrameWindow(benchmark::State& state) {
  menuFrame(state, true);
}

}  // namespace

BENCHMARK(BM_MainMenuFrameHeadless)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainMenuFrameWindow)->Unit(benchmark::kMillisecond);
