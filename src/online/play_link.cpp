// The link file "play.url" beside the program: an Internet shortcut whose
// "URL=" line names the game's web page. The main menu's button opens it as
// it is. The end of the game opens it as "Online.cfg" says: by default only
// when the page answers, so that quitting never leaves the player a browser
// on an error page (the shipped link names the local score server, which is
// not always running).
#include <algorithm>
#include <chrono>
#include <sstream>

#include "app/form.h"
#include "online/online_settings.h"
#include "platform/files.h"

namespace {

// The whole check at the end of the game: the player waits this long at
// most, with the window still up.
constexpr double CheckSeconds = 1.0;

// The address of the link file's "URL=" line; empty without one.
std::string linkUrl(const std::filesystem::path& file) {
  const auto contents = platform::readTextFile(file);
  if (!contents)
    return {};
  std::istringstream lines(*contents);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.rfind("URL=", 0) == 0)
      return line.substr(4);
  }
  return {};
}

bool answered(const THttpResult& result) {
  return result.Status >= 200 && result.Status < 400;
}

// A HEAD, or for a server that does not do HEAD a GET in what is left of the
// time, answered with a 2xx or 3xx status.
bool pageAnswers(const std::string& url) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  THttpClient http;
  http.ConnectTimeoutSeconds = CheckSeconds / 2;
  http.TotalTimeoutSeconds = CheckSeconds;
  const THttpResult head = http.Head(url);
  if (answered(head))
    return true;
  if (head.Status != 405 && head.Status != 501)
    return false;
  const double left = CheckSeconds - std::chrono::duration<double>(Clock::now() - start).count();
  if (left <= 0.0)
    return false;
  http.TotalTimeoutSeconds = left;
  http.ConnectTimeoutSeconds = std::min(http.ConnectTimeoutSeconds, left);
  return answered(http.Get(url));
}

}  // namespace

void TForm1::OpenPlayLink() {
  const std::string url = linkUrl(GamePath("play.url"));
  if (!url.empty())
    Shell.OpenUrl(url);
}

void TForm1::OpenPlayLinkAtExit() {
  const std::string url = linkUrl(GamePath("play.url"));
  if (url.empty())
    return;
  const TLinkAtExit when = loadOnlineSettings(PlayerPath("Online.cfg")).LinkAtExit;
  if (when == TLinkAtExit::No || (when == TLinkAtExit::Auto && !pageAnswers(url)))
    return;
  Shell.OpenUrl(url);
}
