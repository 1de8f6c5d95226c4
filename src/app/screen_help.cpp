#include "app/screen_help.h"

#include <array>

#include "app/menu_sprites.h"
#include "platform/font.h"
#include "platform/gui.h"
#include "platform/image_list.h"
#include "platform/keys.h"

namespace {

constexpr const char* kPages[4] = {"scr_help", "scr_help2", "scr_help3", "scr_help4"};
constexpr int kPageCount = 4;
// The last page's rows of the players' keys, in the panel's own pixels.
constexpr int kPlayersKeysLeft = 28;
constexpr int kPlayersKeysTop = 116;
constexpr int kPlayersKeysStep = 18;
constexpr int kPlayersKeysWidth = 344;

// The rows of the pages that name a race's keys: the page, where the row's
// keys lie on the panel, and the actions they work.
struct THelpKeyRow {
  int Page;
  int Top;
  std::vector<TControlAction> Actions;
};

const std::vector<THelpKeyRow>& helpKeyRows() {
  static const std::vector<THelpKeyRow> rows{
      {1, 80, {TControlAction::Accelerate}},
      {1, 101, {TControlAction::Brake}},
      {1, 122, {TControlAction::SteerLeft, TControlAction::SteerRight}},
      {1, 143, {TControlAction::Handbrake, TControlAction::SecondHandbrake}},
      {1, 164, {TControlAction::Pause}},
      {1, 185, {TControlAction::Leave}},
      {3, 153, {TControlAction::Ghost}},
  };
  return rows;
}

// The keycap lies over the keyboard's column of a row, and its text is as
// wide as it may be.
constexpr int KeycapLeft = 26;
constexpr int KeycapWidth = 106;
constexpr int KeycapHeight = 19;

}  // namespace

std::vector<THelpScreen::TOwnKeys> THelpScreen::OwnKeys() const {
  const TControls game;
  std::vector<TOwnKeys> own;
  for (const THelpKeyRow& row : helpKeyRows()) {
    if (row.Page != page_)
      continue;
    bool changed = false;
    std::string text;
    for (const TControlAction action : row.Actions) {
      changed = changed || help_.Keys.Keys(action) != game.Keys(action);
      for (const std::uint16_t key : help_.Keys.Keys(action))
        text += (text.empty() ? "" : ", ") + keyName(key);
    }
    if (changed)
      own.push_back({row.Top, text.empty() ? "none" : text});
  }
  return own;
}

void THelpScreen::drawOwnKeys() {
  if (panel_ == nullptr)
    return;
  TOmegaFont& font = help_.Fonts.Text;
  font.SetColor(255, 226, 122, 255);
  const int left = static_cast<int>(panel_->X) + KeycapLeft;
  for (const TOwnKeys& row : OwnKeys()) {
    const int top = static_cast<int>(panel_->Y) + row.Top - 1;
    drawMenuPicture(context_.Pictures, "help_keycap", left, top, 0);
    // Names too many for the key keep their beginning.
    std::string text = row.Text;
    for (std::size_t keep = text.size(); keep > 1 && font.TextWidth(text) > KeycapWidth - 6;)
      text = row.Text.substr(0, --keep) + "...";
    font.TextOut(text, left + (KeycapWidth - font.TextWidth(text)) / 2,
                 top + (KeycapHeight - font.TextHeight()) / 2);
  }
}

std::vector<std::string> THelpScreen::PlayersKeys() const {
  std::vector<std::string> lines;
  for (int player = 0; player < MaxPlayers; ++player) {
    const TControls& controls = help_.Players[static_cast<std::size_t>(player)];
    std::string keys;
    std::size_t first = 0;
    // The four driving keys in their usual shapes are named as one.
    const std::array<std::uint16_t, 4> driving{controls.CarKeys[0], controls.CarKeys[1],
                                               controls.CarKeys[2], controls.CarKeys[3]};
    if (driving == std::array<std::uint16_t, 4>{vk::Up, vk::Down, vk::Left, vk::Right}) {
      keys = "arrow keys";
      first = driving.size();
    } else if (driving == std::array<std::uint16_t, 4>{'W', 'S', 'A', 'D'}) {
      keys = "W A S D";
      first = driving.size();
    }
    for (std::size_t i = first; i < controls.CarKeys.size(); ++i) {
      if (controls.CarKeys[i] != 0)
        keys += (keys.empty() ? "" : ", ") + keyName(controls.CarKeys[i]);
    }
    // Which pad is this player's when four race.
    std::string pad;
    for (std::size_t rank = 0; rank < static_cast<std::size_t>(MaxPlayers); ++rank) {
      if (padOwnerOf(rank, MaxPlayers) == player)
        pad = "pad " + std::to_string(rank + 1);
    }
    std::string line = "Player " + std::to_string(player + 1) + ": ";
    line += keys.empty() ? pad : keys + (pad.empty() ? "" : "; " + pad);
    lines.push_back(line);
  }
  return lines;
}

void THelpScreen::drawPlayersKeys() {
  if (panel_ == nullptr || page_ != kPageCount)
    return;
  TOmegaFont& font = help_.Fonts.Text;
  font.SetColor(255, 226, 122, 255);
  const int left = static_cast<int>(panel_->X) + kPlayersKeysLeft;
  int top = static_cast<int>(panel_->Y) + kPlayersKeysTop;
  for (const std::string& line : PlayersKeys()) {
    // A line too long for the panel keeps its beginning.
    std::string text = line;
    for (std::size_t keep = text.size(); keep > 1 && font.TextWidth(text) > kPlayersKeysWidth;)
      text = line.substr(0, --keep) + "...";
    font.TextOut(text, left, top);
    top += kPlayersKeysStep;
  }
}

void THelpScreen::Enter() {
  TMenuKit& menu = context_.Menu;
  context_.Keys.ClearKeysReleased();
  help_.Fonts.Text.SetFont("Arial", 8, true);
  page_ = 1;
  frames_ = 0;
  menu.BuildGuiPage();
  const int lefts[3] = {420, 645, 535};
  const char* const pictures[3] = {"b_back", "b_next", "b_prev"};
  const std::function<void()> handlers[3] = {
      [this] {
        context_.Flow.LeaveScreen(gsHelp);
        context_.Sounds.PlaySound("check1");
        context_.Flow.EnterScreen(gsMainMenu);
      },
      [this] { NextPage(); },
      [this] { PreviousPage(); },
  };
  TOmegaButton* buttons[3] = {};
  for (int i = 0; i < 3; ++i) {
    buttons[i] = menu.AddMenuButton(i, context_.Pictures, pictures[i], lefts[i], 905, handlers[i]);
    menu.AddSlide(buttons[i]->Top, 505, 15);
  }
  menu.SetMenuFocus({buttons[0], buttons[2], buttons[1]}, buttons[0]);
  panel_ = new TMenuScreen(&context_.Sprites, context_.Pictures, 370, 680, 500, "scr_help",
                           "scr_Help", 255, true);
  menu.AddSlide(panel_->Y, 280, 15);
  context_.Sprites.Move();
  context_.Sounds.PlaySoundAlways("up");
}

void THelpScreen::NextPage() {
  context_.Sounds.PlaySound("check1");
  if (page_ < kPageCount) {
    panel_->SetImage(context_.Pictures.Find(kPages[page_]));
    ++page_;
  }
}

void THelpScreen::PreviousPage() {
  if (page_ > 1) {
    --page_;
    panel_->SetImage(context_.Pictures.Find(kPages[page_ - 1]));
  }
  context_.Sounds.PlaySound("check1");
}

void THelpScreen::Frame() {
  TMenuKeys& keys = context_.Keys;
  TMenuKit& menu = context_.Menu;
  if (keys.TakeRelease(vk::Escape)) {
    context_.Sounds.PlaySound("check2");
    context_.Flow.SwitchScreen(gsHelp, gsMainMenu);
    return;
  }
  if (keys.FocusActivateKeys())
    return;
  // Left and Right turn the pages; Up and Down move along the buttons.
  if (keys.ArrowStep(vk::Right))
    NextPage();
  if (keys.ArrowStep(vk::Left))
    PreviousPage();
  keys.FocusArrowKeys(true, false);
  // The counter is never raised here, so the slide applies every frame and
  // the buttons and the panel come to rest on their targets.
  if (frames_ >= 0 && frames_ <= 25)
    menu.SlideStep();
  menu.BeginMenuFrame();
  context_.Sprites.Draw();
  drawOwnKeys();
  drawPlayersKeys();
  menu.DrawGuiPage();
  context_.Sprites.Move();
  menu.DrawMenuLightsAgain();
  menu.DrawRunningString();
  menu.EndMenuFrame();
}

void THelpScreen::Leave() {
  context_.Menu.FreeGuiPage();
  context_.Menu.SetMenuFonts();
  if (panel_ != nullptr)
    panel_->Dead();
  panel_ = nullptr;
  context_.Sprites.Dead();
}
