#pragma once
// The pause over a running race: the race clock stands and the race stays
// drawn, frozen, behind the panel until Escape, F1 or P.
#include "app/screen_context.h"

class TMenuScreen;

class TPauseScreen final : public TScreen {
 public:
  explicit TPauseScreen(TRaceOverlayContext context) : context_(context) {}

  void Enter() override;
  void Frame() override;
  void Leave() override;

  const TMenuScreen* Panel() const { return panel_; }

 private:
  TRaceOverlayContext context_;
  TMenuScreen* panel_ = nullptr;
};
