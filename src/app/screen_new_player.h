#pragma once
// A further profile: its name typed in the name box, in the next free slot.
#include "app/profile_screens.h"

class TMenuScreen;

class TNewPlayerScreen final : public TScreen {
 public:
  explicit TNewPlayerScreen(TProfilesContext context) : context_(std::move(context)) {}

  void Enter() override;
  void Frame() override;
  void Leave() override;

  // OK: the profile is added and made the current one, and the choice of
  // player comes back; nothing happens while the name cannot be taken.
  void ConfirmNewPlayer();
  const TNameBox& NameBox() const { return box_; }
  const TMenuScreen* Panel() const { return box_.panel(); }

 private:
  TProfilesContext context_;
  TNameBox box_;
  int frames_ = 0;
};
