#pragma once
// The first start: a new player types a name, which makes the first profile.
#include "app/profile_screens.h"

class TMenuScreen;

class TEnterNameScreen final : public TScreen {
 public:
  explicit TEnterNameScreen(TProfilesContext context) : context_(std::move(context)) {}

  void Enter() override;
  void Frame() override;
  void Leave() override;

  // OK: the name makes the first profile and the main menu comes; nothing
  // happens while the name cannot be taken.
  void ConfirmFirstName();
  const TNameBox& NameBox() const { return box_; }
  const TMenuScreen* Panel() const { return box_.panel(); }

 private:
  TProfilesContext context_;
  TNameBox box_;
  int frames_ = 0;
};
