#include "platform/application.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <stdexcept>

#include "platform/gui.h"
#include "platform/key_codes.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "platform/timers.h"

TApplication::TApplication(bool headless) : headless_(headless) {
  const Uint32 systems = headless ? (SDL_INIT_EVENTS | SDL_INIT_TIMER)
                                  : (SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
  if (SDL_Init(systems) != 0) {
    throw std::runtime_error(std::string("Cannot start SDL: ") + SDL_GetError());
  }
  // Gamepads are a bonus: where SDL cannot reach the joysticks, the game still
  // plays from the keyboard, and no controller event ever arrives.
  static_cast<void>(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER));
  if (TTF_Init() != 0) {
    throw std::runtime_error(std::string("Cannot start the font renderer: ") + TTF_GetError());
  }
  messages_.SetHeadless(headless);
}

TApplication::~TApplication() {
  pads_.closeAll();
  TTF_Quit();
  SDL_Quit();
}

bool TApplication::Guarded(const std::function<void()>& action) {
  try {
    action();
    return true;
  } catch (const std::exception& error) {
    ShowError(error.what());
  } catch (...) {
    ShowError("An unknown error occurred.");
  }
  return false;
}

void TApplication::ShowError(const std::string& text) {
  messages_.Show(Title, text);
}

void TApplication::Dispatch(TForm& form, const SDL_Event& event) {
  TOmegaGUI* gui = form.LoopGui;
  TOmegaScreen* screen = form.LoopScreen;
  const auto logical = [screen](int x, int y) {
    return screen != nullptr ? screen->WindowToLogical(x, y) : SDL_Point{x, y};
  };
  switch (event.type) {
    case SDL_QUIT:
      form.Close();
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE)
        form.Close();
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_MOVED) {
        pointerFollowsWindow(form);
      }
      break;
    case SDL_CONTROLLERDEVICEADDED:
      pads_.open(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      sendKeys(form, pads_.remove(event.cdevice.which));
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION: {
      const bool driving = form.LoopDriving && form.LoopDriving();
      sendKeys(form, pads_.handle(event, driving ? platform::PadContext::Driving
                                                 : platform::PadContext::Menus));
      break;
    }
    case SDL_KEYDOWN: {
      if (event.key.repeat != 0)
        break;
      const std::uint16_t key = platform::virtualKeyOf(event.key.keysym.sym);
      if (key == vk::Delete && gui != nullptr)
        gui->DeleteKey();
      // The one key's own code first: a screen that waits for a key takes
      // the first it hears, and the left Ctrl is more than any Ctrl.
      if (const std::uint16_t sided = platform::sidedKeyOf(event.key.keysym.sym); sided != 0)
        Guarded([&] { form.FormKeyDown(sided); });
      if (key != 0)
        Guarded([&] { form.FormKeyDown(key); });
      break;
    }
    case SDL_KEYUP: {
      const std::uint16_t key = platform::virtualKeyOf(event.key.keysym.sym);
      if (const std::uint16_t sided = platform::sidedKeyOf(event.key.keysym.sym); sided != 0)
        Guarded([&] { form.FormKeyUp(sided); });
      if (key != 0)
        Guarded([&] { form.FormKeyUp(key); });
      break;
    }
    case SDL_TEXTINPUT:
      if (gui != nullptr)
        gui->TextInput(event.text.text);
      break;
    case SDL_MOUSEMOTION:
      notePointer(form, event.motion.x, event.motion.y);
      if (gui != nullptr) {
        const SDL_Point p = logical(event.motion.x, event.motion.y);
        // A slider dragged along runs its handler.
        Guarded([&] { gui->MouseMove(p.x, p.y); });
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      notePointer(form, event.button.x, event.button.y);
      if (gui != nullptr && event.button.button == SDL_BUTTON_LEFT) {
        const SDL_Point p = logical(event.button.x, event.button.y);
        Guarded([&] { gui->MouseDown(p.x, p.y); });
      }
      break;
    case SDL_MOUSEBUTTONUP:
      notePointer(form, event.button.x, event.button.y);
      if (gui != nullptr && event.button.button == SDL_BUTTON_LEFT) {
        const SDL_Point p = logical(event.button.x, event.button.y);
        Guarded([&] { gui->MouseUp(p.x, p.y); });
      }
      break;
    default:
      break;
  }
}

void TApplication::sendKeys(TForm& form, const std::vector<platform::KeyChange>& changes) {
  for (const platform::KeyChange& change : changes) {
    Guarded([&] {
      if (change.down) {
        form.FormKeyDown(change.key);
      } else {
        form.FormKeyUp(change.key);
      }
    });
  }
}

void TApplication::notePointer(const TForm& form, int x, int y) {
  const TOmegaScreen* screen = form.LoopScreen;
  if (screen == nullptr || screen->Window() == nullptr) {
    return;
  }
  pointer_ = SDL_Point{x, y};
  SDL_GetWindowPosition(screen->Window(), &pointerOrigin_.x, &pointerOrigin_.y);
  pointerSeen_ = true;
}

// The window changed size or place under a pointer that stayed where it was,
// so the surface beneath the pointer moved: the GUI, and the game's own pointer
// drawn where the GUI says, learn the new point without waiting for the mouse
// to move. No pointer event comes with such a change, and the windowing system
// may not tell the pointer's desktop position, so the last pointer event's
// position is carried over from where the window was then to where it is now.
void TApplication::pointerFollowsWindow(TForm& form) {
  TOmegaScreen* screen = form.LoopScreen;
  if (!pointerSeen_ || form.LoopGui == nullptr || screen == nullptr ||
      screen->Window() == nullptr) {
    return;
  }
  SDL_Point origin{0, 0};
  SDL_GetWindowPosition(screen->Window(), &origin.x, &origin.y);
  const SDL_Point p = screen->WindowToLogical(pointer_.x + pointerOrigin_.x - origin.x,
                                              pointer_.y + pointerOrigin_.y - origin.y);
  form.LoopGui->MouseMove(p.x, p.y);
}

void TApplication::ProcessMessages(TForm& form) {
  SDL_Event event;
  while (!form.Closing() && SDL_PollEvent(&event) != 0)
    Dispatch(form, event);
}

void TApplication::RunTimers(TForm& form, double now) {
  for (TTimer* timer : form.LoopTimers) {
    const int ticks = timer->TakeTicks(now);
    for (int i = 0; i < ticks && timer->Enabled() && timer->OnTimer; ++i) {
      if (!Guarded(timer->OnTimer))
        break;
    }
  }
}
