#pragma once
// Opening a web address in the user's browser. The headless form only keeps
// what it was asked to open.
#include <string>
#include <vector>

namespace platform {
// Hands a checked http(s) address to the system's opener (xdg-open, or the
// Windows shell). Answers whether it started.
bool openWebAddress(const std::string& url);
}  // namespace platform

class TShell {
 public:
  bool Headless = false;
  // Opens an http or https address with the desktop's opener, without a
  // shell in between; other schemes are refused. Answers whether it started.
  bool OpenUrl(const std::string& url);
  const std::vector<std::string>& Opened() const { return opened_; }

 private:
  std::vector<std::string> opened_;
};
