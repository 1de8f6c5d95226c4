#pragma once
// The three help pages: one panel whose picture changes page by page, and
// the back, next and previous buttons below it. The pages name the game's
// own keys; where the first player drives with others, a key of the page's
// look names theirs instead.
#include <string>
#include <vector>

#include "app/controls.h"
#include "app/screen_context.h"

class TMenuScreen;

// What the help uses: a menu's context and its fonts, and the bindings of
// the player whose keys the pages name.
struct THelpContext {
  TMenuContext Menu;
  TMenuFonts Fonts;
  const TControls& Keys;
};

class THelpScreen final : public TScreen {
 public:
  explicit THelpScreen(THelpContext context) : help_(context), context_(help_.Menu) {}

  void Enter() override;
  void Frame() override;
  void Leave() override;

  // The page shown, 1 to 3, and the panel that shows it (none while the
  // screen is not up).
  int Page() const { return page_; }
  const TMenuScreen* Panel() const { return panel_; }
  void NextPage();
  void PreviousPage();

  // A row of the shown page whose keys are not the game's own: where its key
  // lies on the panel, and the player's keys.
  struct TOwnKeys {
    int Top = 0;
    std::string Text;
    bool operator==(const TOwnKeys&) const = default;
  };
  std::vector<TOwnKeys> OwnKeys() const;

 private:
  void drawOwnKeys();

  THelpContext help_;
  TMenuContext& context_;
  int page_ = 1;
  // The panel, alive from Enter to Leave (the sprite engine owns it).
  TMenuScreen* panel_ = nullptr;
  int frames_ = 0;
};
