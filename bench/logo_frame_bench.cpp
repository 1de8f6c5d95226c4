// One frame of the logo screen, headless: clear, sprites moved and drawn,
// cursor, present.
#include <benchmark/benchmark.h>

#include "app/form.h"
#include "app/screen_logo.h"
#include "support/headless_game.h"

static void BM_LogoFrameHeadless(benchmark::State& state) {
  testing_support::HeadlessGame game;
  game.start();
  // Into the fade, where the logo is drawn with partial alpha.
  game.frames(100);
  TForm1& form = game.form();
  const TLogoScreen& logo = form.ScreenObject<TLogoScreen>(gsLogo);
  for (auto _ : state) {
    form.OmegaTimer1Timer();
    // The logo gives way to the menus at frame 550: it comes again, faded
    // in as far as before.
    if (logo.Frames() > 500) {
      state.PauseTiming();
      form.LeaveScreen(gsLogo);
      form.FreeMenuDecorations();
      form.EnterScreen(gsLogo);
      game.frames(100);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_LogoFrameHeadless)->Unit(benchmark::kMicrosecond);
