/*
 * Checks how TApplication passes SDL events and timer ticks to a form. Each test pushes events
 * onto SDL's own queue and then drains them with one ProcessMessages call, so the form hears them
 * in the order they were pushed. A handler that throws must not end the loop: its message goes to
 * Messages().Shown() and the next event is still handled. RunTimers takes the clock in seconds as
 * an argument, so no real time passes.
 */
#include "platform/application.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/keys.h"
#include "platform/timers.h"

namespace {

struct CountingForm : TForm {
  void FormKeyDown(std::uint16_t key) override {
    // Escape (27) throws, which gives the first test a failing handler without needing a second
    // form type.
    if (key == 27)
      throw std::runtime_error("a handler failed");
    ++downs;
  }
  void FormKeyUp(std::uint16_t) override {}
  int downs = 0;
};

}  // namespace

TEST(Application, AnErrorInAHandlerIsShownAndTheGameGoesOn) {
  TApplication application(true);
  application.Title = "Vantorix";
  CountingForm form;
  // Escape goes first so the throw comes before 'a'; downs ends at 1 only if the loop carries on
  // past the failure.
  for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_a}) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
  }
  application.ProcessMessages(form);
  EXPECT_EQ(form.downs, 1) << "the event after the failing one is still handled";
  ASSERT_EQ(application.Messages().Shown().size(), 1u);
  EXPECT_EQ(application.Messages().Shown()[0], "a handler failed");
}

TEST(Application, TheCloseBoxClosesTheForm) {
  TApplication application(true);
  CountingForm form;
  SDL_Event event{};
  event.type = SDL_QUIT;
  SDL_PushEvent(&event);
  application.ProcessMessages(form);
  EXPECT_TRUE(form.Closing());
}

TEST(Application, TimerTicksRunOnTheLoopAndAFailingTickStopsTheBurst) {
  TApplication application(true);
  CountingForm form;
  TTimer timer;
  timer.Interval = 10;
  int ticks = 0;
  timer.OnTimer = [&] { ++ticks; };
  form.LoopTimers = {&timer};
  timer.SetEnabled(true, 0.0);
  // Enabled at 0.0 with Interval 10, a clock of 0.0501 s holds five whole 10 ms intervals, so five
  // ticks are due; the extra 0.1 ms keeps the fifth tick off the exact boundary.
  application.RunTimers(form, 0.0501);
  EXPECT_EQ(ticks, 5);
  timer.OnTimer = [&] {
    ++ticks;
    throw std::runtime_error("tick failed");
  };
  // Five more ticks fall due by 0.1001, but the first one throws and the burst stops there: ticks
  // reaches only 6 and one message is shown.
  application.RunTimers(form, 0.1001);
  EXPECT_EQ(ticks, 6);
  EXPECT_EQ(application.Messages().Shown().size(), 1u);
}

namespace {

// Each key the form hears, and whether it went down.
struct KeyLog : TForm {
  void FormKeyDown(std::uint16_t key) override { log.emplace_back(key, true); }
  void FormKeyUp(std::uint16_t key) override { log.emplace_back(key, false); }
  std::vector<std::pair<std::uint16_t, bool>> log;
};

}  // namespace

TEST(Application, ALeftOrRightModifierGoesDownAndUpAsItselfAndAsTheSharedKey) {
  TApplication application(true);
  KeyLog form;
  for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = SDLK_LCTRL;
    SDL_PushEvent(&event);
  }
  SDL_Event other{};
  other.type = SDL_KEYDOWN;
  other.key.keysym.sym = SDLK_w;
  SDL_PushEvent(&other);
  application.ProcessMessages(form);
  // One press of left Control gives two downs, its own code first and then vk::Control, and the
  // same pair on release; SDLK_w arrives as the upper-case 'W'.
  const std::vector<std::pair<std::uint16_t, bool>> expected{
      {vk::LeftControl, true}, {vk::Control, true}, {vk::LeftControl, false},
      {vk::Control, false},    {'W', true},
  };
  EXPECT_EQ(form.log, expected) << "the one key's own code first, then the shared one";
}
