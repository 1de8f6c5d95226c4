#pragma once
// The main menu: six buttons slide up into place over the night sky, and
// beside the first the number of players who race each other on this
// machine.
#include <cstdint>
#include <functional>

#include "app/screen_context.h"

class TMainMenuScreen final : public TScreen {
 public:
  // `openPlayLink` opens the game's web page; `racePlayers` is how many
  // players race, 1 to 4, which the screen steps through.
  TMainMenuScreen(TMenuContext context, std::function<void()> openPlayLink,
                  std::int32_t& racePlayers)
      : context_(context), openPlayLink_(std::move(openPlayLink)), racePlayers_(racePlayers) {}

  void Enter() override;
  void Frame() override;
  void Leave() override;

 private:
  void showRacePlayers();

  TMenuContext context_;
  std::function<void()> openPlayLink_;
  std::int32_t& racePlayers_;
  TOmegaButton* racers_ = nullptr;
};
