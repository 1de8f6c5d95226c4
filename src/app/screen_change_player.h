#pragma once
// Choosing the player: the profiles in a list with a pulsing line under the
// highlighted one; select, add or delete. Buttons that cannot act are greyed.
#include "app/profile_screens.h"

class TChooseLine;
class TMenuScreen;

class TChangePlayerScreen final : public TScreen {
 public:
  explicit TChangePlayerScreen(TProfilesContext context) : context_(std::move(context)) {}

  void Enter() override;
  void Frame() override;
  void Leave() override;

  // The buttons' entries on the page.
  enum Button { Up, Down, Add, Delete, Back, Select };

  // The slot the list points at: the current profile as the screen comes,
  // then moved by Up and Down. The delete question asks about this one.
  std::int32_t Highlighted() const { return highlighted_; }
  // Select: the highlighted profile becomes the current one.
  void SelectProfile();
  const TChooseLine* Line() const { return line_; }
  const TMenuScreen* Panel() const { return panel_; }

 private:
  // Greys the buttons that cannot act with the profiles there are.
  void updateButtons();

  TProfilesContext context_;
  std::int32_t highlighted_ = 0;
  // The page's buttons (the page owns them), the line and the panel (the
  // sprite engine owns them), alive from Enter to Leave.
  TOmegaButton* buttons_[6] = {};
  TChooseLine* line_ = nullptr;
  TMenuScreen* panel_ = nullptr;
  int frames_ = 0;
};
