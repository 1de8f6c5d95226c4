/*
 * Finds the address on a link file's "URL=" line, and checks within one second overall whether
 * that page answers with a status from 200 to 399.
 */
#include "online/play_link.h"

#include <algorithm>
#include <chrono>
#include <sstream>

#include "platform/files.h"
#include "platform/http.h"

namespace {

// The whole check at the end of the game: the player waits this long at
// most, with the window still up.
constexpr double CheckSeconds = 1.0;

}  // namespace

std::string playLinkUrl(const std::filesystem::path& file) {
  const auto contents = platform::readTextFile(file);
  if (!contents)
    return {};
  std::istringstream lines(*contents);
  std::string line;
  // The first line starting with "URL=", matched case-sensitively, wins; a '\r' left by CRLF line
  // ends is removed first.
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.rfind("URL=", 0) == 0)
      return line.substr(4);
  }
  return {};
}

namespace {

bool answered(const THttpResult& result) {
  return result.Status >= 200 && result.Status < 400;
}

}  // namespace

bool playPageAnswers(const std::string& url) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  THttpClient http;
  http.ConnectTimeoutSeconds = CheckSeconds / 2;
  http.TotalTimeoutSeconds = CheckSeconds;
  const THttpResult head = http.Head(url);
  if (answered(head))
    return true;
  // Only 405 or 501, a refused HEAD method, earns a GET; any other status ends the check.
  if (head.Status != 405 && head.Status != 501)
    return false;
  // The GET gets what the HEAD left: after 0.7 s it has 0.3 s, and its connect timeout drops from
  // 0.5 s to 0.3 s.
  const double left = CheckSeconds - std::chrono::duration<double>(Clock::now() - start).count();
  if (left <= 0.0)
    return false;
  http.TotalTimeoutSeconds = left;
  http.ConnectTimeoutSeconds = std::min(http.ConnectTimeoutSeconds, left);
  return answered(http.Get(url));
}
