#pragma once
// The question over a running race whether to leave it. The panel slides in
// from the left; the race stands still behind it.
#include "app/screen_context.h"

class TMenuScreen;
class TOmegaButton;

class TExitRaceScreen final : public TScreen {
 public:
  explicit TExitRaceScreen(TRaceOverlayContext context) : context_(context) {}

  void Enter() override;
  void Frame() override;
  void Leave() override;

  const TMenuScreen* Panel() const { return panel_; }

 private:
  // Back to the race: by "No" (a click) or by Escape.
  void continueRace(bool fromButton);

  TRaceOverlayContext context_;
  TMenuScreen* panel_ = nullptr;
  TOmegaButton* no_ = nullptr;
  TOmegaButton* yes_ = nullptr;
};
