#pragma once
// The modal message box that shows errors. The headless form writes the text
// to the error stream and keeps it for the tests instead.
#include <string>
#include <vector>

struct SDL_Window;

namespace platform {

class MessageBoxes {
 public:
  void SetParent(SDL_Window* window) { parent_ = window; }
  void SetHeadless(bool headless) { headless_ = headless; }
  // An error: the error icon.
  void Show(const std::string& title, const std::string& text);
  // A notice with the information icon and a single OK button.
  void ShowInfo(const std::string& title, const std::string& text);
  const std::vector<std::string>& Shown() const { return shown_; }

 private:
  void show(unsigned flags, const std::string& title, const std::string& text);

  SDL_Window* parent_ = nullptr;
  bool headless_ = false;
  std::vector<std::string> shown_;
};

}  // namespace platform
