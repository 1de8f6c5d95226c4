#pragma once
// The main menu: six buttons slide up into place over the night sky.
#include <functional>

#include "app/screen_context.h"

class TMainMenuScreen final : public TScreen {
 public:
  // `openPlayLink` opens the game's web page.
  TMainMenuScreen(TMenuContext context, std::function<void()> openPlayLink)
      : context_(context), openPlayLink_(std::move(openPlayLink)) {}

  void Enter() override;
  void Frame() override;
  void Leave() override;

 private:
  TMenuContext context_;
  std::function<void()> openPlayLink_;
};
