// One frame of the logo screen, headless: clear, sprites moved and drawn,
// cursor, present.
#include <benchmark/benchmark.h>

#include "support/headless_game.h"

static void BM_LogoFrameHeadless(benchmark::State& state) {
  testing_support::HeadlessGame game;
  game.start();
  // Into the fade, where the logo is drawn with partial alpha.
  game.frames(100);
  for (auto _ : state) {
    game.form().OmegaTimer1Timer();
    if (game.form().ScreenFrameCount > 500)
      game.form().ScreenFrameCount = 100;
  }
}
BENCHMARK(BM_LogoFrameHeadless)->Unit(benchmark::kMicrosecond);
