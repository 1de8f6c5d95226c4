#pragma once
// The question before a profile is deleted: "Yes" deletes the profile the
// choice of player points at, "No" and Escape keep it.
#include <functional>

#include "app/profile_screens.h"

class TMenuScreen;

class TDeletePlayerScreen final : public TScreen {
 public:
  // `highlighted` gives the slot the choice of player points at.
  TDeletePlayerScreen(TProfilesContext context, std::function<std::int32_t()> highlighted)
      : context_(std::move(context)), highlighted_(std::move(highlighted)) {}

  void Enter() override;
  void Frame() override;
  void Leave() override;

  const TMenuScreen* Panel() const { return panel_; }

 private:
  TProfilesContext context_;
  std::function<std::int32_t()> highlighted_;
  TMenuScreen* panel_ = nullptr;
  int frames_ = 0;
};
