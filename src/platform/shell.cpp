/*
 * Accepts an address only if it is an http or https address of printable ASCII, records each
 * accepted one, and hands it to the platform opener only when not headless.
 */
#include "platform/shell.h"

#include <algorithm>
#include <cctype>

namespace {

bool isWebAddress(const std::string& url) {
  std::string lower = url.substr(0, 8);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const bool scheme = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
  // Any space, control byte or non-ASCII byte rejects the whole address.
  const bool printable =
      std::all_of(url.begin(), url.end(), [](unsigned char c) { return c > 32 && c < 127; });
  return scheme && printable;
}

}  // namespace

bool TShell::OpenUrl(const std::string& url) {
  if (!isWebAddress(url))
    return false;
  opened_.push_back(url);
  if (Headless)
    return true;
  return platform::openWebAddress(url);
}
