/*
 * Runs the controls table. Enter builds a key cell and a pad cell for each action, four buttons
 * and the panel, all placed 400 pixels to the right and sliding left into place. Choosing a cell
 * sets waiting_. A key then arrives through KeyDown, and a pad press through Frame reading the
 * pads' capture; either one binds and clears the wait. After every change, refresh recomputes the
 * conflict marks and the wrapped lines under the table, and drawTexts paints the cells from the
 * shown player's bindings each frame. Keys taken for a binding stay in swallowed_ until their
 * KeyUp, and Leave saves the bindings only if they differ from those at Enter.
 */
#include "app/screen_controls.h"

#include <algorithm>

#include "app/menu_sprites.h"
#include "platform/font.h"
#include "platform/gui.h"
#include "platform/image_list.h"
#include "platform/keys.h"

namespace {

// The table's columns on the panel, and how far right everything starts
// before it slides in.
constexpr int KeyCellLeft = TControlsScreen::PanelLeft + 196;
constexpr int PadCellLeft = TControlsScreen::PanelLeft + 336;
constexpr int CellHeight = 26;
constexpr int CellTextInset = 8;
constexpr int SlideDistance = 400;
constexpr int SlideStepPixels = 15;
// The box of lines under the table, on the panel.
constexpr int LinesLeft = 32;
constexpr int LinesTop = 398;
constexpr int LineHeight = 15;
constexpr int LinesWidth = 536;
// refresh cuts any wrapped lines beyond this count and replaces the last kept line with a note.
constexpr std::size_t MostLines = 3;

// Joins the names with ", ". An empty list gives an empty string, and a single name stands alone.
std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names)
    text += (text.empty() ? "" : ", ") + name;
  return text;
}

std::string playerName(int player) {
  // Players are counted from 0 here but shown from 1, so player 0 is "Player 1".
  return "Player " + std::to_string(player + 1);
}

// The shared code of a left or right Shift, Ctrl or Alt, whose release comes
// with the key's own.
std::uint16_t sharedKeyOf(std::uint16_t key) {
  // Any other key gives 0, and KeyDown then swallows only the key itself.
  switch (key) {
    case vk::LeftShift:
    case vk::RightShift:
      return vk::Shift;
    case vk::LeftControl:
    case vk::RightControl:
      return vk::Control;
    case vk::LeftMenu:
    case vk::RightMenu:
      return vk::Menu;
    default:
      return 0;
  }
}

}  // namespace

void TControlsScreen::Enter() {
  TMenuContext& menu = context_.Menu;
  TMenuKit& kit = menu.Menu;
  menu.Keys.ClearKeysReleased();
  // The text font is set before refresh below, because refresh measures words with it to wrap the
  // lines.
  context_.Fonts.Text.SetFont("Arial", 10, true);
  context_.Fonts.Title.SetFont("Arial Black", 12);
  kit.BuildGuiPage();
  for (int i = 0; i < ControlActionCount; ++i) {
    const auto action = static_cast<TControlAction>(i);
    const auto row = static_cast<std::size_t>(i);
    // The action is captured by value, so each cell's handler chooses its own row.
    keyCells_[row] = kit.AddPageButton(menu.Pictures, "cell_key", KeyCellLeft + SlideDistance,
                                       RowTop(i), [this, action] { ChooseKey(action); });
    padCells_[row] = kit.AddPageButton(menu.Pictures, "cell_pad", PadCellLeft + SlideDistance,
                                       RowTop(i), [this, action] { ChoosePadButton(action); });
    kit.AddSlide(keyCells_[row]->Left, KeyCellLeft, SlideStepPixels);
    kit.AddSlide(padCells_[row]->Left, PadCellLeft, SlideStepPixels);
  }
  struct TButtonPlace {
    int entry;
    const char* picture;
    int left;
    int top;
    std::function<void()> handler;
  };
  // The entries equal the constants Defaults to NextPlayer, which lets buttons_ be indexed by
  // entry below and in moveFocus.
  const TButtonPlace places[4] = {
      {Defaults, "b_defaults", PanelLeft + 180, PanelTop + 454, [this] { RestoreDefaults(); }},
      {Back, "b_back", PanelLeft + 310, PanelTop + 454,
       [this] {
         context_.Menu.Sounds.PlaySound("check1");
         GoBack();
       }},
      {PreviousPlayer, "bc_prev", PanelLeft + 200, PanelTop + 58,
       [this] { ShowPlayer((player_ + MaxPlayers - 1) % MaxPlayers); }},
      {NextPlayer, "bc_next", PanelLeft + 354, PanelTop + 58,
       [this] { ShowPlayer((player_ + 1) % MaxPlayers); }},
  };
  for (const TButtonPlace& place : places) {
    TOmegaButton* button = kit.AddMenuButton(place.entry, menu.Pictures, place.picture,
                                             place.left + SlideDistance, place.top, place.handler);
    kit.AddSlide(button->Left, place.left, SlideStepPixels);
    buttons_[static_cast<std::size_t>(place.entry)] = button;
  }
  // Top to bottom, and along each row left to right.
  std::vector<TOmegaControl*> order{buttons_[PreviousPlayer], buttons_[NextPlayer]};
  for (int i = 0; i < ControlActionCount; ++i) {
    order.push_back(keyCells_[static_cast<std::size_t>(i)]);
    order.push_back(padCells_[static_cast<std::size_t>(i)]);
  }
  order.push_back(buttons_[Defaults]);
  order.push_back(buttons_[Back]);
  // The focus opens on the first action's key cell, not on a button.
  kit.SetMenuFocus(order, keyCells_[0]);

  panel_ = new TMenuScreen(&menu.Sprites, menu.Pictures, PanelLeft + SlideDistance, PanelTop, 500,
                           "scr_controls", "scrControls", 255, true);
  // The panel's X slides with the rest, and drawTexts reads from it how far the slide still has to
  // go.
  kit.AddSlide(panel_->X, PanelLeft, SlideStepPixels);
  // This copy of the bindings at entry is what Leave compares against to decide whether to save.
  onEntry_ = context_.Players;
  // Without these resets, a wait, swallowed keys or a blink count from an earlier visit would
  // carry over.
  waiting_.reset();
  swallowed_.clear();
  frames_ = 0;
  refresh();
  menu.Sounds.PlaySoundAlways("up");
}

TOmegaButton* TControlsScreen::KeyCell(TControlAction action) const {
  return keyCells_[static_cast<std::size_t>(action)];
}

TOmegaButton* TControlsScreen::PadCell(TControlAction action) const {
  return padCells_[static_cast<std::size_t>(action)];
}

void TControlsScreen::ShowPlayer(int player) {
  // Any unfinished wait is dropped first, because it belongs to the player who was shown before.
  stopWaiting();
  // A number out of range lands on the nearest end, so player_ always indexes Players.
  player_ = std::clamp(player, 0, MaxPlayers - 1);
  context_.Menu.Sounds.PlaySound("check1");
  refresh();
}

void TControlsScreen::ChooseKey(TControlAction action) {
  stopWaiting();
  waiting_ = TWait{action, false};
  context_.Menu.Sounds.PlaySound("check1");
  refresh();
}

void TControlsScreen::ChoosePadButton(TControlAction action) {
  stopWaiting();
  waiting_ = TWait{action, true};
  // The pads hold back their next press, which Frame picks up with takeCaptured.
  context_.Pads.captureNextPress();
  context_.Menu.Sounds.PlaySound("check1");
  refresh();
}

void TControlsScreen::stopWaiting() {
  // Only a pad wait has a capture to stop.
  if (waiting_ && waiting_->Pad)
    context_.Pads.stopCapture();
  waiting_.reset();
}

bool TControlsScreen::MarkedAsConflict(TControlAction action) const {
  const TOmegaButton* cell = KeyCell(action);
  // Reads the mark that refresh left on the cell, where frame 2 means a conflict. Outside Enter to
  // Leave the cell is null and the answer is false.
  return cell != nullptr && cell->NormalFrame == 2;
}

void TControlsScreen::RestoreDefaults() {
  stopWaiting();
  // Only the shown player's bindings are replaced; the other players keep theirs.
  context_.Players[static_cast<std::size_t>(player_)] = defaultControls(player_);
  context_.Menu.Sounds.PlaySound("check1");
  refresh(playerName(player_) + "'s keys and pad buttons are the game's own again.");
}

void TControlsScreen::GoBack() {
  stopWaiting();
  context_.Menu.Flow.SwitchScreen(gsControls, gsOptions);
}

void TControlsScreen::KeyDown(std::uint16_t key) {
  // With nothing awaited, keys are left to the menu's own reading, and key code 0 is ignored.
  if (!waiting_ || key == 0)
    return;
  // A pad works the menus through keys: while a key is awaited, its B is
  // Escape and its other buttons are no key of the keyboard.
  const bool fromPad = context_.Pads.holds(key);
  // Escape always passes, so both kinds of wait can be cancelled. Any other pad key, or any
  // keyboard key during a pad wait, is refused.
  if (key != vk::Escape && (fromPad || waiting_->Pad))
    return;
  // The key is taken here: its release, and the arrows' steps while it is
  // held, work nothing else on the screen.
  context_.Menu.Keys.ClearKeysReleased();
  swallowed_.push_back(key);
  // A left or right Shift, Ctrl or Alt is also released under its shared code, so that code is
  // swallowed too: LeftShift adds Shift as well.
  if (const std::uint16_t shared = sharedKeyOf(key); shared != 0)
    swallowed_.push_back(shared);
  if (key == vk::Escape) {
    stopWaiting();
    context_.Menu.Sounds.PlaySound("check2");
    refresh();
    return;
  }
  bindKey(key);
}

void TControlsScreen::KeyUp(std::uint16_t key) {
  // Only releases of swallowed keys are taken, one entry per release; every other release stays
  // for the menu.
  const auto found = std::find(swallowed_.begin(), swallowed_.end(), key);
  if (found == swallowed_.end())
    return;
  swallowed_.erase(found);
  context_.Menu.Keys.TakeRelease(key);
}

void TControlsScreen::bindKey(std::uint16_t key) {
  // The action is read before reset, which empties waiting_.
  const TControlAction action = waiting_->Action;
  waiting_.reset();
  context_.Players[static_cast<std::size_t>(player_)].BindKey(action, key);
  context_.Menu.Sounds.PlaySound("check1");
  refresh();
}

void TControlsScreen::bindPadPart(platform::Gamepads::Part part) {
  const TControlAction action = waiting_->Action;
  waiting_.reset();
  context_.Players[static_cast<std::size_t>(player_)].BindPadPart(action, part);
  context_.Menu.Sounds.PlaySound("check1");
  refresh();
}

void TControlsScreen::refresh(std::string first) {
  // Conflicts are found across all players, but a cell here is marked only for uses by the shown
  // player.
  const std::vector<TKeyConflict> conflicts = keyConflicts(context_.Players);
  for (int i = 0; i < ControlActionCount; ++i) {
    const auto action = static_cast<TControlAction>(i);
    bool conflict = false;
    for (const TKeyConflict& c : conflicts) {
      for (const TKeyUse& use : c.Uses)
        conflict = conflict || (use.Player == player_ && use.Action == action);
    }
    if (TOmegaButton* cell = KeyCell(action)) {
      // Frames 2 and 3 are the marked look at rest and under the pointer, while 0 and 1 are the
      // plain ones. drawTexts reads frame 2 back to colour the text.
      cell->NormalFrame = conflict ? 2 : 0;
      cell->OverFrame = conflict ? 3 : 1;
    }
  }
  std::vector<std::string> paragraphs;
  // A caller's message comes first. A wait or conflicts follow it; with neither, the hint is left
  // out.
  if (!first.empty())
    paragraphs.push_back(std::move(first));
  if (waiting_) {
    const std::string what =
        playerName(player_) + "'s " + std::string(actionLabel(waiting_->Action));
    paragraphs.push_back(waiting_->Pad
                             ? "Press the pad button for " + what + ". Back or Escape: no change."
                             : "Press the key for " + what + ". Escape: no change.");
  } else if (!conflicts.empty()) {
    for (const TKeyConflict& c : conflicts)
      paragraphs.push_back("Used twice: " + conflictMessage(c));
  } else if (paragraphs.empty()) {
    paragraphs.push_back("Choose a key or a pad button to change it.");
  }
  // Each paragraph wrapped to the box; what does not fit is counted.
  TOmegaFont& font = context_.Fonts.Text;
  lines_.clear();
  for (const std::string& paragraph : paragraphs) {
    std::string line;
    std::size_t at = 0;
    // Words are split on single spaces. For "a b", the loop reads "a" (end 1) and then "b" (end 3,
    // the size), and at reaches 4 and stops. The <= lets an empty paragraph still give one empty
    // line.
    while (at <= paragraph.size()) {
      const std::size_t end = std::min(paragraph.find(' ', at), paragraph.size());
      const std::string word = paragraph.substr(at, end - at);
      const std::string longer = line.empty() ? word : line + " " + word;
      // A word is never broken: a word wider than the box on its own still gets a line of its own.
      if (!line.empty() && font.TextWidth(longer) > LinesWidth) {
        lines_.push_back(line);
        line = word;
      } else {
        line = longer;
      }
      at = end + 1;
    }
    lines_.push_back(line);
  }
  if (lines_.size() > MostLines) {
    lines_.resize(MostLines);
    lines_.back() = "... and more keys used twice.";
  }
}

void TControlsScreen::moveFocus() {
  TMenuContext& menu = context_.Menu;
  TMenuKit& kit = menu.Menu;
  // Left and Right follow the kit's flat focus order. Up and Down are handled below by rows, so
  // they keep the column.
  menu.Keys.FocusArrowKeys(false, true);
  // The table's rows: the players' arrows, an action each, the buttons.
  std::vector<std::vector<TOmegaControl*>> rows{{buttons_[PreviousPlayer], buttons_[NextPlayer]}};
  for (int i = 0; i < ControlActionCount; ++i)
    rows.push_back(
        {keyCells_[static_cast<std::size_t>(i)], padCells_[static_cast<std::size_t>(i)]});
  rows.push_back({buttons_[Defaults], buttons_[Back]});
  const int count = static_cast<int>(rows.size());
  for (const auto& [key, step] : {std::pair{vk::Up, -1}, std::pair{vk::Down, 1}}) {
    if (!menu.Keys.ArrowStep(key))
      continue;
    // If the focus is in no row, Down starts before the first row and Up after the last, so they
    // land on the first and the last row.
    int row = step > 0 ? -1 : count;
    std::size_t column = 0;
    for (int r = 0; r < count; ++r) {
      const auto& controls = rows[static_cast<std::size_t>(r)];
      const auto found = std::find(controls.begin(), controls.end(), kit.FocusedControl());
      if (found != controls.end()) {
        row = r;
        column = static_cast<std::size_t>(found - controls.begin());
      }
    }
    // Adding count keeps the result non-negative and wraps around: Down from the Defaults and Back
    // row goes to the player arrows.
    row = (row + step + count) % count;
    const auto& target = rows[static_cast<std::size_t>(row)];
    // The column is kept, clamped to the width of the target row.
    kit.FocusControl(target[std::min(column, target.size() - 1)]);
    menu.Sounds.PlaySound("check1");
  }
}

void TControlsScreen::Frame() {
  TMenuContext& menu = context_.Menu;
  TMenuKit& kit = menu.Menu;
  ++frames_;
  // The pad's press is polled every frame, because it arrives through the capture and not through
  // KeyDown.
  if (waiting_ && waiting_->Pad) {
    if (const auto press = context_.Pads.takeCaptured()) {
      if (press->back) {
        stopWaiting();
        menu.Sounds.PlaySound("check2");
        refresh();
      } else {
        bindPadPart(press->part);
      }
    }
  }
  // While something is awaited, Escape and Enter must not leave the screen or press a control,
  // because KeyDown takes them for the wait.
  if (!waiting_) {
    if (menu.Keys.TakeRelease(vk::Escape)) {
      menu.Sounds.PlaySound("check2");
      GoBack();
      return;
    }
    // After a press the screen may be gone, so the frame ends without drawing.
    if (menu.Keys.FocusActivateKeys())
      return;
    moveFocus();
  }
  kit.SlideStep();
  kit.BeginMenuFrame();
  menu.Sprites.Draw();
  menu.Sprites.Move();
  kit.DrawGuiPage();
  drawTexts();
  kit.DrawMenuLightsAgain();
  kit.DrawRunningString();
  kit.EndMenuFrame();
}

void TControlsScreen::drawTexts() {
  if (panel_ == nullptr)
    return;
  const TControls& controls = context_.Players[static_cast<std::size_t>(player_)];
  const TOmegaControl* focused = context_.Menu.Menu.FocusedControl();
  // This is how far the panel still is from its resting place; at Enter it is 400. The title and
  // the lines move with the panel, while the cells use their own Left.
  const int shift = static_cast<int>(panel_->X) - PanelLeft;
  TOmegaFont& title = context_.Fonts.Title;
  const std::string name = playerName(player_);
  title.SetColor(255, 226, 122, 255);
  // The player's name is centred on the panel's point (300, 75).
  title.TextOut(name, PanelLeft + shift + 300 - title.TextWidth(name) / 2,
                PanelTop + 75 - title.TextHeight() / 2);

  TOmegaFont& text = context_.Fonts.Text;
  // A cell's text: dark on the focused cell's warm plate, red where its key
  // is used twice, light otherwise.
  const auto cellText = [&](const TOmegaButton* cell, const std::string& shown) {
    if (cell == nullptr)
      return;
    if (cell == focused) {
      text.SetColor(42, 13, 5, 255);
    } else if (cell->NormalFrame == 2) {
      text.SetColor(255, 140, 120, 255);
    } else {
      text.SetColor(223, 231, 255, 255);
    }
    text.TextOut(shown, cell->Left + CellTextInset,
                 cell->Top + (CellHeight - text.TextHeight()) / 2);
  };
  // The awaited cell blinks its question, half a second on and off.
  const bool blinkOn = (frames_ / 45) % 2 == 0;
  for (int i = 0; i < ControlActionCount; ++i) {
    const auto action = static_cast<TControlAction>(i);
    std::vector<std::string> keys;
    for (const std::uint16_t key : controls.Keys(action))
      keys.push_back(keyName(key));
    std::vector<std::string> parts;
    for (const TPadPart part : controls.PadParts(action))
      parts.emplace_back(padPartName(part));
    const bool keyAwaited = waiting_ && !waiting_->Pad && waiting_->Action == action;
    const bool padAwaited = waiting_ && waiting_->Pad && waiting_->Action == action;
    const TOmegaButton* keyCell = KeyCell(action);
    const TOmegaButton* padCell = PadCell(action);
    cellText(keyCell,
             keyAwaited ? (blinkOn ? "Press a key" : "") : (keys.empty() ? "none" : joined(keys)));
    // A pad cell too narrow for all its parts shows the first ones and
    // counts the rest.
    std::string shownParts = parts.empty() ? "none" : joined(parts);
    // At least one part always stays, so a single part that is too wide is drawn as it is. For
    // three parts that are too wide, the text goes "A, B +1" and then "A +2".
    const int room = (padCell != nullptr ? padCell->Width : 0) - 2 * CellTextInset;
    std::size_t hidden = 0;
    while (parts.size() > 1 && text.TextWidth(shownParts) > room) {
      parts.pop_back();
      ++hidden;
      shownParts = joined(parts) + " +" + std::to_string(hidden);
    }
    cellText(padCell, padAwaited ? (blinkOn ? "Press a pad button" : "") : shownParts);
  }
  text.SetColor(223, 231, 255, 255);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    text.TextOut(lines_[i], PanelLeft + shift + LinesLeft,
                 PanelTop + LinesTop + static_cast<int>(i) * LineHeight);
  }
}

void TControlsScreen::Leave() {
  TMenuContext& menu = context_.Menu;
  stopWaiting();
  // The bindings are saved only when some binding differs from the one at Enter.
  if (context_.Players != onEntry_)
    context_.SaveControls();
  menu.Menu.FreeGuiPage();
  // The cell pointers are cleared along with the page, so KeyCell and MarkedAsConflict give null
  // and false after Leave.
  keyCells_.fill(nullptr);
  padCells_.fill(nullptr);
  buttons_.fill(nullptr);
  if (panel_ != nullptr)
    panel_->Dead();
  panel_ = nullptr;
  menu.Sprites.Dead();
  // This gives back the menus' fonts, which Enter changed for the text and the title.
  menu.Menu.SetMenuFonts();
}
