#pragma once
// The four help pages: one panel whose picture changes page by page, and
// the back, next and previous buttons below it. The pages name the game's
// own keys; where the first player drives with others, a key of the page's
// look names theirs instead. The last page is about friends racing on one
// machine and names every player's keys and pad.
#include <string>
#include <vector>

#include "app/controls.h"
#include "app/screen_context.h"

class TMenuScreen;

// What the help uses: a menu's context and its fonts, the bindings of the
// player whose keys the pages name, and every player's.
struct THelpContext {
  TMenuContext Menu;
  TMenuFonts Fonts;
  const TControls& Keys;
  const TPlayerControls& Players;
};

class THelpScreen final : public TScreen {
 public:
  explicit THelpScreen(THelpContext context) : help_(context), context_(help_.Menu) {}

  void Enter() override;
  void Frame() override;
  void Leave() override;

  // The page shown, 1 to 4, and the panel that shows it (none while the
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
  // The lines of the last page, a player each: "Player 1: Up, Down, Left,
  // Right, Space, Ctrl; pad 1" (the car's keys in TCarAction's order, and
  // the pad that is the player's when four race).
  std::vector<std::string> PlayersKeys() const;

 private:
  void drawOwnKeys();
  void drawPlayersKeys();

  THelpContext help_;
  TMenuContext& context_;
  int page_ = 1;
  // The panel, alive from Enter to Leave (the sprite engine owns it).
  TMenuScreen* panel_ = nullptr;
  int frames_ = 0;
};
