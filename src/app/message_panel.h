#pragma once
// The game's own message box: a panel in the menus' look over the current
// screen, with the text wrapped to it and one OK button. The screen below
// stands still behind the panel, as it was last drawn: it runs no frames and
// takes no keys, clicks or typed text, and a race's clock is held. Messages
// queue and come up one after another; Enter, Escape or the button closes
// each.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/screen_context.h"
#include "platform/font.h"
#include "platform/keys.h"
#include "platform/message_box.h"

class TCursor;
class TOmegaButton;
class TOmegaGUI;
class TOmegaGUIList;
class TOmegaScreen;

// What the panel uses of the game around it.
struct TMessagePanelContext {
  TOmegaScreen& Screen;
  TOmegaGUI& Gui;
  // The menus' pictures: the panel "scr_message" and the button "b_ok".
  const TOmegaImageList& Pictures;
  TMenuKeys& Keys;
  TSounds& Sounds;
  // The game's pointer, once it has been made (none before).
  std::function<TCursor*()> Pointer;
  // One frame of the current screen: the screen below the panel.
  std::function<void()> FrameBelow;
};

class TMessagePanel {
 public:
  // The picture "scr_message" (520 x 300) rests at (Left, Top); the text is
  // written inside its dark box, the OK button sits under it.
  static constexpr int Left = 140;
  static constexpr int Top = 150;
  static constexpr int TextLeft = Left + 34;
  static constexpr int TextTop = Top + 72;
  static constexpr int TextWidth = 452;
  static constexpr int TextHeight = 164;
  static constexpr int OkLeft = Left + 223;
  static constexpr int OkTop = Top + 256;

  explicit TMessagePanel(TMessagePanelContext context) : context_(std::move(context)) {}
  TMessagePanel(const TMessagePanel&) = delete;
  TMessagePanel& operator=(const TMessagePanel&) = delete;

  // The panel's typeface; the screen must exist.
  void Initialize();
  // Queues a message; the first one puts the panel up.
  void Add(const platform::Message& message);
  bool Up() const { return !queue_.empty(); }
  // The messages waiting, the one on the panel included.
  std::size_t Count() const { return queue_.size(); }
  // The message on the panel and its lines as they are written.
  const platform::Message& Current() const { return queue_.front(); }
  const std::vector<std::string>& Lines() const { return lines_; }
  TOmegaButton* OkButton() const { return ok_; }
  const TOmegaFont& Font() const { return font_; }

  // The form hands its keys here while the panel is up. Enter or Escape,
  // pressed and let go over the panel, closes the message.
  void KeyDown(std::uint16_t key);
  void KeyUp(std::uint16_t key);
  // One frame in place of the screen's. The first after the panel goes up
  // runs the screen below once more to keep its picture; the others draw
  // the panel over that picture.
  void Frame();
  // The message on the panel goes: the next one comes up, or the panel goes
  // and the screen below carries on.
  void Close();
  // Takes the messages that never came up on the screen off the queue (the
  // game is ending).
  std::vector<platform::Message> TakeUnseen();

 private:
  void open();
  void layOut();
  void keepScreenBelow();
  void draw();

  TMessagePanelContext context_;
  TOmegaFont font_;
  std::deque<platform::Message> queue_;
  std::vector<std::string> lines_;
  TOmegaGUIList* page_ = nullptr;
  TOmegaButton* ok_ = nullptr;
  bool screenKept_ = false;
  bool currentSeen_ = false;
  // The keys pressed while the panel is up: only their release counts.
  TKeyTable pressed_{};
};
