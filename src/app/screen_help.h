#pragma once
// The three help pages: one panel whose picture changes page by page, and
// the back, next and previous buttons below it.
#include "app/screen_context.h"

class TMenuScreen;

class THelpScreen final : public TScreen {
 public:
  explicit THelpScreen(TMenuContext context) : context_(context) {}

  void Enter() override;
  void Frame() override;
  void Leave() override;

  // The page shown, 1 to 3, and the panel that shows it (none while the
  // screen is not up).
  int Page() const { return page_; }
  const TMenuScreen* Panel() const { return panel_; }
  void NextPage();
  void PreviousPage();

 private:
  TMenuContext context_;
  int page_ = 1;
  // The panel, alive from Enter to Leave (the sprite engine owns it).
  TMenuScreen* panel_ = nullptr;
  int frames_ = 0;
};
