// The message loop on the desktop: it owns the thread, and sleeps between
// frames until the next one or an event is due.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/application.h"
#include "platform/timers.h"

void TApplication::Run(TForm& form, std::function<void()> ended) {
  TOmegaTimer* frames = form.LoopFrameTimer;
  while (!form.Closing()) {
    ProcessMessages(form);
    if (form.Closing())
      break;
    const double now = platform::monotonicSeconds();
    RunTimers(form, now);
    if (frames != nullptr && frames->OnTimer && frames->TakeFrame(now)) {
      Guarded(frames->OnTimer);
      continue;
    }
    // Sleep until the next frame or tick is due, or an event arrives.
    double wait = frames != nullptr && frames->Enabled ? frames->SecondsUntilDue(now) : 0.05;
    for (const TTimer* timer : form.LoopTimers)
      wait = std::min(wait, timer->SecondsUntilDue(now));
    const int ms = static_cast<int>(std::ceil(wait * 1000.0));
    if (ms > 0)
      SDL_WaitEventTimeout(nullptr, ms);
  }
  if (ended)
    ended();
}
