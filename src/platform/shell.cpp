#include "platform/shell.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace {

bool isWebAddress(const std::string& url) {
  std::string lower = url.substr(0, 8);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const bool scheme = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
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
  // Two forks, so the opener is nobody's child and leaves no zombie behind.
  const pid_t child = fork();
  if (child < 0)
    return false;
  if (child == 0) {
    setsid();
    if (fork() == 0) {
      char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
      execvp("xdg-open", argv);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return true;
}
