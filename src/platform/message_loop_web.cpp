// The message loop in the browser: the page owns the thread, so the loop is
// a step the browser calls once a display frame (requestAnimationFrame)
// and that must return at once. Blocking or sleeping would freeze the page.
#include <emscripten.h>

#include <functional>
#include <utility>

#include "platform/application.h"
#include "platform/timers.h"

// The page has the last word once the game ended (web/index.html says so
// over the last frame): a page cannot close itself.
EM_JS(void, tellPageTheGameEnded, (), {
  if (Module.onGameEnded)
    Module.onGameEnded();
});

namespace {

// The frames of one step at most: a page left in the background comes back
// to a few frames, not to a burst of the ones it missed.
constexpr int MostFramesAStep = 4;

struct WebLoop {
  TApplication* application = nullptr;
  TForm* form = nullptr;
  std::function<void()> ended;
};

void webLoopStep(void* argument) {
  WebLoop& loop = *static_cast<WebLoop*>(argument);
  TForm& form = *loop.form;
  loop.application->ProcessMessages(form);
  if (form.Closing()) {
    emscripten_cancel_main_loop();
    if (loop.ended)
      loop.ended();
    tellPageTheGameEnded();
    return;
  }
  const double now = platform::monotonicSeconds();
  loop.application->RunTimers(form, now);
  // The display's rate is not the game's: as many of the game's frames as
  // fell due since the last step, so a race runs at its own speed on a
  // 60 Hz screen as on a 144 Hz one.
  TOmegaTimer* frames = form.LoopFrameTimer;
  if (frames == nullptr || !frames->OnTimer)
    return;
  const int due = frames->TakeFrames(now, MostFramesAStep);
  for (int i = 0; i < due && !form.Closing(); ++i)
    loop.application->Guarded(frames->OnTimer);
}

}  // namespace

void TApplication::Run(TForm& form, std::function<void()> ended) {
  // Lives as long as the page: the browser calls the step until the form
  // closes, and this call never returns to free it.
  static WebLoop loop;
  loop = WebLoop{this, &form, std::move(ended)};
  // 0: at the display's rate; true: this call does not return, so the
  // objects of the caller's frame (the form) stay where they are.
  emscripten_set_main_loop_arg(webLoopStep, &loop, 0, true);
}
