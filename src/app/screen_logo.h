#pragma once
// The logo: it fades in over the black screen and cannot be skipped; after
// 550 frames the first start asks for a name, later starts go to the menu.
#include <functional>

#include "app/screen_context.h"

class TMenuScreen;

class TLogoScreen final : public TScreen {
 public:
  // `firstStart` answers whether no player has a profile yet.
  TLogoScreen(TMenuContext context, std::function<bool()> firstStart)
      : context_(context), firstStart_(std::move(firstStart)) {}

  void Enter() override;
  void Frame() override;
  void Leave() override;

  // The logo's picture, while the screen is up, and the frames it has shown.
  const TMenuScreen* Picture() const { return picture_; }
  int Frames() const { return frames_; }

 private:
  TMenuContext context_;
  std::function<bool()> firstStart_;
  TMenuScreen* picture_ = nullptr;
  int frames_ = 0;
};
