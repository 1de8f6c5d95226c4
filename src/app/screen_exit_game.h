#pragma once
// The question before quitting: "Yes" saves the player's files and ends the
// program, "No" and Escape go back to the main menu.
#include <functional>

#include "app/screen_context.h"

class TMenuScreen;

class TExitGameScreen final : public TScreen {
 public:
  // `quit` saves the files and ends the program.
  TExitGameScreen(TMenuContext context, std::function<void()> quit)
      : context_(context), quit_(std::move(quit)) {}

  void Enter() override;
  void Frame() override;
  void Leave() override;

  const TMenuScreen* Panel() const { return panel_; }

 private:
  TMenuContext context_;
  std::function<void()> quit_;
  TMenuScreen* panel_ = nullptr;
  int frames_ = 0;
};
