#pragma once
// The messages the game shows: errors and notices. Every message is written
// to the error stream and kept for the tests. Once the game's window can draw
// them, they go to the panel the game gives (its own message box, in its own
// look); before that, and after it, to the system's message box with the text
// wrapped to a readable width. The headless form shows no system box: it
// keeps the text the box would have shown instead.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Window;

namespace platform {

enum class MessageKind { Error, Information };

struct Message {
  MessageKind Kind = MessageKind::Error;
  std::string Title;
  std::string Text;
};

// A system message box breaks its lines here: wide enough for a sentence,
// narrow enough to stay on any screen.
inline constexpr int SystemBoxColumns = 64;

// The text as lines no wider than `width` as `measure` tells: broken at
// spaces, a word wider than a whole line after its last "/" or "\" that fits
// or else anywhere (never inside a UTF-8 character). The text's own line
// breaks stay; runs of spaces become one, and a line never starts or ends
// with a space. Every line holds at least one character, however narrow
// the width.
std::vector<std::string> wrapText(std::string_view text, int width,
                                  const std::function<int(std::string_view)>& measure);
// The same by characters: a UTF-8 character counts one.
std::vector<std::string> wrapText(std::string_view text, int columns);

class MessageBoxes {
 public:
  void SetParent(SDL_Window* window) { parent_ = window; }
  void SetHeadless(bool headless) { headless_ = headless; }
  // From now on messages go to `panel` instead of a system box; an empty
  // function brings the system boxes back.
  void SetPanel(std::function<void(const Message&)> panel) { panel_ = std::move(panel); }

  // An error: the error icon.
  void Show(const std::string& title, const std::string& text);
  // A notice with the information icon and a single OK button.
  void ShowInfo(const std::string& title, const std::string& text);
  // The system box alone, for a message already written and kept: its text
  // wrapped, over the parent window if there is one.
  void ShowSystemBox(const Message& message);

  // Every message's text, in the order they came.
  const std::vector<std::string>& Shown() const { return shown_; }
  // The wrapped texts handed to system boxes (headless: the ones that would
  // have been).
  const std::vector<std::string>& SystemBoxTexts() const { return boxTexts_; }

 private:
  void show(Message message);

  SDL_Window* parent_ = nullptr;
  bool headless_ = false;
  std::function<void(const Message&)> panel_;
  std::vector<std::string> shown_;
  std::vector<std::string> boxTexts_;
};

}  // namespace platform
