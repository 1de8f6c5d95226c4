#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>

namespace platform {

void MessageBoxes::Show(const std::string& title, const std::string& text) {
  show(SDL_MESSAGEBOX_ERROR, title, text);
}

void MessageBoxes::ShowInfo(const std::string& title, const std::string& text) {
  show(SDL_MESSAGEBOX_INFORMATION, title, text);
}

void MessageBoxes::show(unsigned flags, const std::string& title, const std::string& text) {
  shown_.push_back(text);
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  if (headless_)
    return;
  SDL_ShowSimpleMessageBox(flags, title.c_str(), text.c_str(), parent_);
}

}  // namespace platform
