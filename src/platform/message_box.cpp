#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>

namespace platform {

void MessageBoxes::Show(const std::string& title, const std::string& text) {
  shown_.push_back(text);
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  if (headless_) return;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), parent_);
}

}  // namespace platform
