#pragma once
// The controls, reached from the options: for one player at a time (1 to 4),
// each action's keys and pad buttons in a table of cells. Choosing a cell
// (pointer, Enter or Space, a pad's A) waits for the next key or pad button,
// which becomes the binding; Escape, or a pad's Back while a pad button is
// awaited, keeps the binding as it was. A key used by two actions marks their
// cells and is named under the table; "Defaults" brings back the shown
// player's own. The menus' keys are not bindings and always work here, so a
// player cannot lock themselves out. The bindings are written on the way
// back to the options when they changed.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/controls.h"
#include "app/screen_context.h"
#include "platform/gamepad.h"

class TMenuScreen;

// What the controls screen uses: a menu's context and its fonts, every
// player's bindings, the pads (to wait for a part and to tell a pad's key
// from the keyboard's), and what writes the bindings.
struct TControlsContext {
  TMenuContext Menu;
  TMenuFonts Fonts;
  TPlayerControls& Players;
  platform::Gamepads& Pads;
  std::function<void()> SaveControls;
};

class TControlsScreen final : public TScreen {
 public:
  explicit TControlsScreen(TControlsContext context) : context_(std::move(context)) {}

  void Enter() override;
  void Frame() override;
  void Leave() override;
  void KeyDown(std::uint16_t key) override;
  void KeyUp(std::uint16_t key) override;

  // The page's buttons by entry.
  static constexpr int Defaults = 0;
  static constexpr int Back = 1;
  static constexpr int PreviousPlayer = 2;
  static constexpr int NextPlayer = 3;

  // Where the panel rests, and a row's top on the screen.
  static constexpr int PanelLeft = 170;
  static constexpr int PanelTop = 62;
  static constexpr int RowTop(int row) { return PanelTop + 120 + 30 * row; }

  // The player shown, from 0.
  int Player() const { return player_; }
  void ShowPlayer(int player);
  // The cells of an action, on the page from Enter to Leave.
  TOmegaButton* KeyCell(TControlAction action) const;
  TOmegaButton* PadCell(TControlAction action) const;
  // The action whose key or pad button is awaited.
  struct TWait {
    TControlAction Action = TControlAction::Accelerate;
    bool Pad = false;
    bool operator==(const TWait&) const = default;
  };
  std::optional<TWait> Waiting() const { return waiting_; }
  void ChooseKey(TControlAction action);
  void ChoosePadButton(TControlAction action);
  // The lines under the table: what is awaited, the keys used twice, or how
  // the table is used.
  const std::vector<std::string>& Lines() const { return lines_; }
  // Whether a key cell of the shown player is marked as used twice.
  bool MarkedAsConflict(TControlAction action) const;
  void RestoreDefaults();
  // Back to the options, the bindings written if they changed.
  void GoBack();

 private:
  void bindKey(std::uint16_t key);
  void bindPadPart(platform::Gamepads::Part part);
  void stopWaiting();
  void refresh(std::string first = {});
  // Up and Down along a column of the table, Left and Right along a row.
  void moveFocus();
  void drawTexts();

  TControlsContext context_;
  int player_ = 0;
  std::array<TOmegaButton*, ControlActionCount> keyCells_{};
  std::array<TOmegaButton*, ControlActionCount> padCells_{};
  std::array<TOmegaButton*, 4> buttons_{};
  // The panel, alive from Enter to Leave (the sprite engine owns it).
  TMenuScreen* panel_ = nullptr;
  std::optional<TWait> waiting_;
  // Keys taken as a binding or a cancel: their releases work nothing else.
  std::vector<std::uint16_t> swallowed_;
  std::vector<std::string> lines_;
  TPlayerControls onEntry_;
  int frames_ = 0;
};
