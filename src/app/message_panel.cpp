#include "app/message_panel.h"

#include <algorithm>

#include "app/menu_sprites.h"
#include "platform/gui.h"
#include "platform/image_list.h"
#include "platform/keys.h"
#include "platform/screen.h"

namespace {

// The panel's text: the body text of the menu pictures, light on the dark
// box.
constexpr const char* Typeface = "Arial";
constexpr int TypeSize = 10;
constexpr int TextRed = 223, TextGreen = 231, TextBlue = 255;

// The veil over the screen below: dark enough for the panel to stand out,
// light enough for the screen to stay recognisable.
constexpr int VeilAlpha = 110;

constexpr const char* More = "...";

// Takes the last UTF-8 character off the end.
void popCharacter(std::string& text) {
  while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
    text.pop_back();
  if (!text.empty())
    text.pop_back();
}

}  // namespace

void TMessagePanel::Initialize() {
  font_.Initialize(&context_.Screen);
  font_.SetFont(Typeface, TypeSize);
  font_.SetColor(TextRed, TextGreen, TextBlue, 255);
}

void TMessagePanel::Add(const platform::Message& message) {
  queue_.push_back(message);
  if (queue_.size() == 1)
    open();
}

void TMessagePanel::open() {
  // Whatever the screen below had not yet seen of its keys is not for it
  // any more: it takes none while the panel is up.
  context_.Keys.ClearKeysReleased();
  pressed_.fill(false);
  TOmegaGUI& gui = context_.Gui;
  page_ = gui.AddPage("message");
  // Hidden until the screen below has been kept, so that its picture does
  // not hold the button.
  page_->Visible = false;
  ok_ = page_->AddButton();
  ok_->Name = "ok";
  ok_->SetPicture(context_.Pictures.Find("b_ok"), 0, 1);
  ok_->Left = OkLeft;
  ok_->Top = OkTop;
  ok_->OnClick = [this] { Close(); };
  gui.SetModal(page_);
  screenKept_ = false;
  layOut();
  context_.Sounds.PlaySoundAlways("up");
}

void TMessagePanel::layOut() {
  currentSeen_ = false;
  lines_ = platform::wrapText(Current().Text, TextWidth,
                              [this](std::string_view text) { return font_.TextWidth(text); });
  const int lineHeight = font_.TextHeight();
  const std::size_t room =
      lineHeight > 0 ? static_cast<std::size_t>(std::max(1, TextHeight / lineHeight)) : 1;
  if (lines_.size() <= room)
    return;
  // The rest is in the error stream; the last line that fits says so.
  lines_.resize(room);
  std::string& last = lines_.back();
  while (!last.empty() && font_.TextWidth(last + More) > TextWidth)
    popCharacter(last);
  while (!last.empty() && last.back() == ' ')
    last.pop_back();
  last += More;
}

void TMessagePanel::KeyDown(std::uint16_t key) {
  if (key == vk::Return || key == vk::Escape)
    pressed_[key] = true;
}

void TMessagePanel::KeyUp(std::uint16_t key) {
  if (key < pressed_.size() && pressed_[key]) {
    pressed_.fill(false);
    Close();
  }
}

void TMessagePanel::Frame() {
  if (!screenKept_) {
    keepScreenBelow();
    return;
  }
  draw();
  currentSeen_ = true;
}

// The screen below runs one frame more, its keys already held, and that
// frame is kept as the panel's background. The game's pointer is left out
// of it: the panel draws the live one.
void TMessagePanel::keepScreenBelow() {
  screenKept_ = true;
  struct Restore {
    TMessagePanel& panel;
    TCursor* cursor;
    bool cursorShown;
    ~Restore() {
      panel.context_.Screen.KeepNextFrame(false);
      if (cursor != nullptr)
        cursor->Visible = cursorShown;
      if (panel.page_ != nullptr)
        panel.page_->Visible = true;
    }
  };
  TCursor* cursor = context_.Pointer();
  const Restore restore{*this, cursor, cursor != nullptr && cursor->Visible};
  if (cursor != nullptr)
    cursor->Visible = false;
  context_.Screen.KeepNextFrame();
  context_.FrameBelow();
}

void TMessagePanel::draw() {
  TOmegaScreen& screen = context_.Screen;
  screen.Clear(0, 0, 0, 255);
  screen.BeginScene();
  screen.DrawKeptFrame();
  screen.FillRect(0, 0, TOmegaScreen::Width, TOmegaScreen::Height, 0, 0, 0, VeilAlpha);
  drawMenuPicture(context_.Pictures, "scr_message", Left, Top, 0);
  // The lines stand as one block in the middle of the box, each from the
  // block's left edge.
  int blockWidth = 0;
  for (const std::string& line : lines_)
    blockWidth = std::max(blockWidth, font_.TextWidth(line));
  const int lineHeight = font_.TextHeight();
  const int x = TextLeft + (TextWidth - blockWidth) / 2;
  int y = TextTop + (TextHeight - lineHeight * static_cast<int>(lines_.size())) / 2;
  for (const std::string& line : lines_) {
    font_.TextOut(line, x, y);
    y += lineHeight;
  }
  context_.Gui.DrawPage(page_);
  if (TCursor* cursor = context_.Pointer()) {
    // Over a race the pointer is hidden; the button wants it.
    const bool shown = cursor->Visible;
    cursor->Visible = true;
    cursor->Move();
    cursor->Draw();
    cursor->Visible = shown;
  }
  screen.EndScene();
  screen.Present();
}

void TMessagePanel::Close() {
  if (queue_.empty())
    return;
  queue_.pop_front();
  pressed_.fill(false);
  if (!queue_.empty()) {
    layOut();
    context_.Sounds.PlaySound("check1");
    return;
  }
  context_.Gui.FreePage(page_);
  page_ = nullptr;
  ok_ = nullptr;
  lines_.clear();
  context_.Screen.ForgetKeptFrame();
  context_.Sounds.PlaySound("check2");
}

std::vector<platform::Message> TMessagePanel::TakeUnseen() {
  std::vector<platform::Message> unseen;
  for (std::size_t i = currentSeen_ ? 1 : 0; i < queue_.size(); ++i)
    unseen.push_back(queue_[i]);
  queue_.clear();
  if (page_ != nullptr)
    context_.Gui.FreePage(page_);
  page_ = nullptr;
  ok_ = nullptr;
  lines_.clear();
  context_.Screen.ForgetKeptFrame();
  return unseen;
}
